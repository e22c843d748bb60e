// The allocator's thresholds fixed at start: a large block freed does not teach it to keep the next ones inside its
// heaps, where their memory would stay resident as free after they go.
#include "merrow/platform/free_memory.h"
#include "test_registry.h"

#include <QTest>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class FreeMemoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void largeBlocks_stayMappedApart_afterALargerOneWasFreed()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the thresholds are glibc's (a sanitizer's build allocates through its own)");
#else
        merrow::limitFreeMemoryHeld();
        // Left alone, glibc raises its threshold to the size of a mapped block freed (up to 32 MB): the next
        // blocks below it would then come from the heap.
        void *first = std::malloc(8 << 20);
        QVERIFY(first);
        std::memset(first, 1, 8 << 20);
        std::free(first);
        const size_t mappedBefore = mallinfo2().hblks;
        for (const size_t size : {size_t(1) << 20, size_t(3) << 20, size_t(6) << 20}) {
            void *block = std::malloc(size);
            QVERIFY(block);
            QCOMPARE(mallinfo2().hblks, mappedBefore + 1);
            std::free(block);
            QCOMPARE(mallinfo2().hblks, mappedBefore);
        }
        // A list of a large store's handles stays in the heap (a push's copy maps nothing).
        void *small = std::malloc(256 << 10);
        QVERIFY(small);
        QCOMPARE(mallinfo2().hblks, mappedBefore);
        std::free(small);
#endif
    }
};

KDS_TEST_CLASS(FreeMemoryTest)
#include "free_memory_test.moc"
