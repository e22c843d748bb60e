#include "merrow/utils/text_hash.h"
#include "test_registry.h"

#include <QTest>
#include <unordered_set>

using namespace Qt::StringLiterals;

// The engine's text keys are hashed by our own function below 8 characters and by Qt's from 8 on.
class TextHashTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Equal texts hash alike at every length around the switch between the two functions, and a table finds its
    // keys by plain texts.
    void equalTextsFoundAtEveryLength()
    {
        merrow::TextHash<int> table;
        for (int length = 0; length <= 20; ++length) {
            const QString text = u"订单0123456789abcdefghij"_s.left(length);
            // A copy with its own storage: the hash reads the characters, not the address.
            const QString copy = QString(text.constData(), text.size());
            QCOMPARE(merrow::hashText(copy, 42), merrow::hashText(text, 42));
            table.insert(text, length);
        }
        QCOMPARE(table.size(), 21);
        for (int length = 0; length <= 20; ++length)
            QCOMPARE(table.value(u"订单0123456789abcdefghij"_s.left(length), -1), length);
        QVERIFY(!table.contains(u"订单1"_s));
        QVERIFY(table.remove(u"订单0"_s));
        QVERIFY(!table.contains(u"订单0"_s));
    }

    // Short texts that differ little (one character, a trailing nul, the order of two characters) hash apart, the low
    // bits a table's buckets use included, and the hash changes with the table's seed.
    void shortTextsSpreadAndFollowTheSeed()
    {
        QStringList texts;
        for (int i = 0; i < 4096; ++i)
            texts.append(u"O%1"_s.arg(i));
        texts << u"a"_s << QString(u"a\0"_s) << u"ab"_s << u"ba"_s << QString() << u"1234567"_s << u"1234576"_s;
        std::unordered_set<size_t> hashes;
        std::unordered_set<size_t> buckets;
        int seedChanges = 0;
        for (const QString &text : std::as_const(texts)) {
            const size_t h = merrow::hashText(text, 0x5eed);
            hashes.insert(h);
            buckets.insert(h & 4095);
            if (h != merrow::hashText(text, 0x5eed + 1))
                ++seedChanges;
        }
        QCOMPARE(hashes.size(), size_t(texts.size()));
        // 4,103 keys over 4,096 buckets fill about 63 % of them when the low bits are random.
        QVERIFY2(buckets.size() > 2400, QByteArray::number(qulonglong(buckets.size())));
        QCOMPARE(seedChanges, texts.size());
    }
};

KDS_TEST_CLASS(TextHashTest)

#include "text_hash_test.moc"
