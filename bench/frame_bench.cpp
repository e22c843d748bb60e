// The cost of the largest real frame and of a hostile one, through the real link on loopback, the cashier PC
// on a thread of its own: a peak day's sales load (bench/peak_orders.h: 3,052 orders, 9,164 dish lines),
// compressed as a cashier of V0.01.100 sends it, (a) read by the link into its typed lists, (b) loaded by the
// order engine into an empty display, (c) loaded again over the store it replaces (a reconnect's reload); and
// (d) a 3.6 MB push of 1.2 million empty dish lines. For each: the time until done, the longest the UI thread
// was held meanwhile, and the peak resident memory above what was resident before it. The cashier's frames are
// built and compressed before anything is measured, so the peak is the display's own; the store the reload
// replaces is weighed as the heap it holds (the heap in use after (b) less the heap in use before it).
//   frame_bench [--no-hostile]
#include "bench_engine.h"
#include "fake_cashier/fake_cashier.h"
#include "link/ws_compression.h"
#include "merrow/log/console.h"
#include "peak_orders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <malloc.h>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The fake cashier on a thread of its own: building and sending its frames does not hold the display's thread.
class PeerThread
{
public:
    PeerThread()
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        run([this] {
            m_cashier = new kdstest::FakeCashier(merrow::SystemClock::instance());
            m_listening = m_cashier->listen();
        });
    }
    ~PeerThread()
    {
        run([this] { delete m_cashier; });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs the work on the cashier's thread and waits for it.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_home, work, Qt::BlockingQueuedConnection);
    }
    // Hands the work to the cashier's thread and goes on: the display's thread is not held while it is sent.
    void post(const std::function<void()> &work) { QMetaObject::invokeMethod(&m_home, work, Qt::QueuedConnection); }
    kdstest::FakeCashier &cashier() { return *m_cashier; }
    bool listening() const { return m_listening; }

private:
    QThread m_thread;
    QObject m_home;
    kdstest::FakeCashier *m_cashier = nullptr;
    bool m_listening = false;
};

struct Figures
{
    double ms = 0;
    double longestHoldMs = 0;
    qint64 peakAboveKb = 0;
    qint64 residentAfterKb = 0;
    qint64 heapBeforeKb = 0;
    qint64 heapAfterKb = 0;
};

// The bytes the allocator has handed out and not taken back, in KiB (every arena, large blocks included).
qint64 heapInUseKb()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64((m.uordblks + m.hblkhd) / 1024);
}

// Runs the work to its end on this thread's event loop, measuring it; a probe ticking every millisecond on the
// same thread finds the longest time the thread was held.
Figures measure(const std::function<merrow::Task<void>()> &work, const std::function<bool()> &done = {})
{
    malloc_trim(0);
    const qint64 heapBefore = heapInUseKb();
    const qint64 before = kdsbench::residentKb();
    kdsbench::resetPeakResident();
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - lastTick);
        lastTick = now;
    });
    probe.start();
    QEventLoop loop;
    bool finished = false;
    const auto complete = [&] { return finished && (!done || done()); };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (complete())
            loop.quit();
    });
    poll.start(1);
    merrow::runDetached(
        [](const std::function<merrow::Task<void>()> &work, bool &finished) -> merrow::Task<void> {
            co_await work();
            finished = true;
        }(work, finished),
        [](std::exception_ptr) { std::abort(); });
    if (!complete())
        loop.exec();
    Figures f;
    f.ms = double(clock.nsecsElapsed()) / 1e6;
    f.longestHoldMs = double(qMax(longest, clock.nsecsElapsed() - lastTick)) / 1e6;
    f.peakAboveKb = kdsbench::peakResidentKb() - before;
    malloc_trim(0);
    f.residentAfterKb = kdsbench::residentKb();
    f.heapBeforeKb = heapBefore;
    f.heapAfterKb = heapInUseKb();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-46s %9.1f ms  UI thread held at most %8.1f ms  peak +%7.1f MB  resident after %7.1f MB\n", what,
                f.ms, f.longestHoldMs, double(f.peakAboveKb) / 1024, double(f.residentAfterKb) / 1024);
}

// How many values a JSON value holds, and the entries of its longest list.
void countValues(const Json &v, qint64 &values, qint64 &longestList)
{
    ++values;
    if (v.is_array())
        longestList = qMax(longestList, qint64(v.size()));
    if (v.is_structured())
        for (const Json &child : v)
            countValues(child, values, longestList);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    merrow::setConsoleSink([](const QString &) {}); // the log lines are not what is measured
    const bool hostile = !(argc > 1 && std::strcmp(argv[1], "--no-hostile") == 0);

    kdsbench::Engine e;
    e.cashierVersion = u"V0.01.100"_s;
    e.loads.markSalesDataUnsynced();
    PeerThread peer;
    if (!peer.listening()) {
        std::fprintf(stderr, "the fake cashier does not listen\n");
        return 1;
    }
    const Json day = kdsbench::peakDay(e.clock.now());
    {
        const QString text = merrow::jsonDump(Json{{"content", day}});
        const QByteArray utf8 = text.toUtf8();
        qint64 values = 0;
        qint64 longestList = 0;
        countValues(day, values, longestList);
        qint64 largestEntry = 0;
        for (const char *key : {"pos_salesh", "pos_salesTable", "pos_salesdetail"})
            for (const Json &entry : day[key])
                largestEntry = qMax(largestEntry, qint64(merrow::jsonDump(entry).toUtf8().size()));
        std::printf("The peak day: %.2f MB of JSON (%.2f MB compressed), %lld values, longest list %lld entries, "
                    "largest entry %lld bytes\n",
                    double(utf8.size()) / 1e6, double(gzipBytes(utf8).size()) / 1e6, qlonglong(values),
                    qlonglong(longestList), qlonglong(largestEntry));
#if __has_include("link/frame_limits.h")
        const FrameLimits limits;
        std::printf("The frame limits: %.2f MB, %lld values, %lld entries a list, %lld bytes an entry\n",
                    double(limits.textBytes) / 1e6, qlonglong(limits.values), qlonglong(limits.listEntries),
                    qlonglong(limits.entryBytes));
#endif
    }
    // The reply's data compressed once, here, as a cashier of V0.01.100 sends it: the cashier then only copies it
    // into each reply, and its building of a 15.7 MB text is not counted as the display's.
    const Json packed = gzipCompress(merrow::jsonDump(Json{{"content", day}}));
    peer.run([&] {
        kdstest::FakeReply reply = kdstest::FakeReply::ok();
        reply.data = packed;
        peer.cashier().setReply(u"LOADDATA"_s, reply);
    });
    bool connected = false;
    merrow::runDetached(
        [](KdsWsService &ws, QString host, int port, bool &connected) -> merrow::Task<void> {
            co_await ws.connect(host, port);
            connected = ws.isConnected();
        }(e.ws, peer.cashier().host(), peer.cashier().port(), connected),
        [](std::exception_ptr) { std::abort(); });
    QElapsedTimer waiting;
    waiting.start();
    while (!connected && waiting.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!connected) {
        std::fprintf(stderr, "the link does not connect\n");
        return 1;
    }

    qsizetype lines = 0;
    print("(a) the day read by the link into its lists", measure([&]() -> merrow::Task<void> {
              const CashierReply<SalesLoad> reply = co_await e.ws.loadSalesData();
              lines = reply.body && reply.body->lines && reply.body->lines->ok() ? reply.body->lines->get().size() : -1;
          }));
    std::printf("%47s %lld dish lines read\n", "", qlonglong(lines));
    const Figures loaded = measure([&]() -> merrow::Task<void> { co_await e.loads.loadSalesData(); });
    print("(b) the day loaded into an empty display", loaded);
    std::printf("%47s %lld dish lines in the store, which holds %.1f MB of heap\n", "",
                qlonglong(e.state.state().salesDetailList.size()),
                double(loaded.heapAfterKb - loaded.heapBeforeKb) / 1024);
    const Figures reloaded = measure([&]() -> merrow::Task<void> { co_await e.loads.loadSalesData(); });
    print("(c) the day loaded again over its store", reloaded);
    std::printf("%47s the heap in use after it %+.1f MB\n", "",
                double(reloaded.heapAfterKb - reloaded.heapBeforeKb) / 1024);

    if (hostile) {
        // 1.2 million empty dish lines in 3.6 MB: refused, or taken in (as it once was).
        QString frame = u"{\"bizType\":\"PUSHSALESUPDATE\",\"EVENT\":\"PUSHSALESUPDATE\",\"swapType\":2,"
                        "\"msgType\":\"MobileKds\",\"data\":{\"content\":{\"pos_salesdetail\":["_s;
        frame.reserve(frame.size() + 3 * 1'200'000 + 8);
        for (int i = 0; i < 1'200'000; ++i)
            frame += i ? u",{}"_s : u"{}"_s;
        frame += u"]}}}"_s;
        const qsizetype before = e.state.state().salesDetailList.size();
        int failures = 0;
        QObject::connect(&e.ws, &KdsWsService::errorOccurred, [&failures](const WsError &) { ++failures; });
        int pushes = 0;
        QObject::connect(&e.ws, &KdsWsService::pushReceived, [&pushes](const CashierPush &) { ++pushes; });
        print("(d) a push of 1.2 million empty dish lines",
              measure(
                  [&]() -> merrow::Task<void> {
                      peer.post([&] { peer.cashier().pushText(frame); });
                      co_return;
                  },
                  [&] { return failures + pushes > 0; }));
        // What the push left: the store as it was when it was refused.
        std::printf("%47s %s; %lld dish lines in the store (%lld before)\n", "", failures ? "refused" : "taken in",
                    qlonglong(e.state.state().salesDetailList.size()), qlonglong(before));
    }
    return 0;
}
