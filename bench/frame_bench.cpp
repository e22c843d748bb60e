// The cost of the largest real frame and of a hostile one, through the real link on loopback, the cashier PC
// on a thread of its own: a peak day's sales load (bench/peak_orders.h: 3,052 orders, 9,164 dish lines),
// compressed as a cashier of V0.01.100 sends it, (a) read by the link into its typed lists, (b) loaded by the
// order engine into an empty display, (c) loaded again over the store it replaces (a reconnect's reload); and
// (d) a 3.6 MB push of 1.2 million empty dish lines; (e) a compressed reply of 43 KB that inflates to the 32 MiB
// text bound. For each: the time until done, the longest the UI thread was held meanwhile, and the peak resident
// memory above what was resident before it. The cashier's frames are built and compressed before anything is
// measured, so the peak is the display's own; the store the reload replaces is weighed as the heap it holds (the
// heap in use after (b) less the heap in use before it). On a display with a database of its own: whole-state
// pushes over a display that loaded their lines (t1–t4: 25,000 short lines, the peak day; each a first and a
// second time) until their item trace is written, and (t5) a template of 20 pictures at the pixel limit until its
// pictures are checked.
// (f), in a process of its own (--reload): a reconnect's reload in the soak's shape, nothing trimmed by hand: the
// resident memory it keeps once done, against the size of the store it loads.
//   frame_bench [--no-hostile] [--reload]
#include "bench_engine.h"
#include "cashier_thread.h"
#include "engine/ops/daily_maintenance_service.h"
#if __has_include("engine/printing/local_printers.h")
#include "engine/printing/local_printers.h"
#endif
#include "fake_cashier/fake_cashier.h"
#include "frame_figures.h"
#include "link/ws_compression.h"
#include "merrow/log/console.h"
#include "peak_orders.h"
#include "shell_fakes/shell_fixture.h"
#include "test_pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <malloc.h>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

using PeerThread = kdsbench::CashierThread;

// Connects the display's link to the cashier of the peer thread; whether it connected within 10 s.
bool connectLink(KdsWsService &ws, PeerThread &peer)
{
    bool connected = false;
    merrow::runDetached(
        [](KdsWsService &ws, QString host, int port, bool &connected) -> merrow::Task<void> {
            co_await ws.connect(host, port);
            connected = ws.isConnected();
        }(ws, peer.cashier().host(), peer.cashier().port(), connected),
        [](std::exception_ptr) { std::abort(); });
    QElapsedTimer waiting;
    waiting.start();
    while (!connected && waiting.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return connected;
}

struct Figures
{
    double ms = 0;
    double longestHoldMs = 0;
    qint64 peakAboveKb = 0;
    qint64 residentAfterKb = 0;
    qint64 heapBeforeKb = 0;
    qint64 heapAfterKb = 0;
};

// Runs the work to its end on this thread's event loop, measuring it; a probe ticking every millisecond on the
// same thread finds the longest time the thread was held.
// Starts the work on this thread's event loop; finished is set once it has ended.
void start(const std::function<merrow::Task<void>()> &work, bool &finished)
{
    merrow::runDetached(
        [](const std::function<merrow::Task<void>()> &work, bool &finished) -> merrow::Task<void> {
            co_await work();
            finished = true;
        }(work, finished),
        [](std::exception_ptr) { std::abort(); });
}

// trimmed: the allocator's free memory is given back before and after, so that the figures are the work's own
// (else they are what the process keeps, as it runs).
Figures measure(const std::function<merrow::Task<void>()> &work, const std::function<bool()> &done = {},
                bool trimmed = true)
{
    if (trimmed)
        malloc_trim(0);
    const qint64 heapBefore = kdsbench::heapInUseKb();
    const qint64 before = kdsbench::residentKb();
    kdsbench::resetPeakResident();
    const kdsbench::HoldProbe probe;
    QEventLoop loop;
    bool finished = false;
    const auto complete = [&] { return finished && (!done || done()); };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (complete())
            loop.quit();
    });
    poll.start(1);
    start(work, finished);
    if (!complete())
        loop.exec();
    Figures f;
    f.ms = probe.elapsedMs();
    f.longestHoldMs = probe.longestHoldMs();
    f.peakAboveKb = kdsbench::peakResidentKb() - before;
    if (trimmed)
        malloc_trim(0);
    f.residentAfterKb = kdsbench::residentKb();
    f.heapBeforeKb = heapBefore;
    f.heapAfterKb = kdsbench::heapInUseKb();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-46s %9.1f ms  UI thread held at most %8.1f ms  peak +%7.1f MB  resident after %7.1f MB\n", what,
                f.ms, f.longestHoldMs, double(f.peakAboveKb) / 1024, double(f.residentAfterKb) / 1024);
}

// The display's pages written: no redisplay is being computed off the UI thread (the work measured ends there).
std::function<bool()> shownBy(const KdsOrderDisplay &display)
{
    return [&display] { return !display.computingAside(); };
}

// Runs the event loop until the display's pages are written.
void awaitShown(const KdsOrderDisplay &display)
{
    while (display.computingAside())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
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

// The figures of a day's sales load that the frame limits weigh.
void describeDay(const char *name, const Json &day)
{
    const QByteArray utf8 = merrow::jsonDump(Json{{"content", day}}).toUtf8();
    qint64 values = 0;
    qint64 longestList = 0;
    countValues(day, values, longestList);
    qint64 largestEntry = 0;
    for (const char *key : {"pos_salesh", "pos_salesTable", "pos_salesdetail"})
        for (const Json &entry : day[key])
            largestEntry = qMax(largestEntry, qint64(merrow::jsonDump(entry).toUtf8().size()));
    std::printf("%s: %.2f MB of JSON (%.2f MB compressed), %lld values, longest list %lld entries, largest entry "
                "%lld bytes\n",
                name, double(utf8.size()) / 1e6, double(gzipBytes(utf8).size()) / 1e6, qlonglong(values),
                qlonglong(longestList), qlonglong(largestEntry));
}

// ---- a small compressed frame, and a reconnect's reload ----------------------------------------------------

// (e) A reply of about 43 KB whose data inflates to the 32 MiB text bound: {"content":"aaa…"}, within every limit.
void compressedSmallFrame(kdsbench::Engine &e, PeerThread &peer)
{
    const qint64 bound = 32LL * 1024 * 1024;
    const QByteArray plain = "{\"content\":\"" + QByteArray(bound - 14, 'a') + "\"}";
    // As base64, the form that keeps it under the reading thread's size.
    const Json packed = QString::fromLatin1(gzipBytes(plain).toBase64());
    peer.run([&] {
        kdstest::FakeReply reply = kdstest::FakeReply::ok();
        reply.data = packed;
        peer.cashier().setReply(u"SEARCHSELECTOUT"_s, reply);
    });
    bool read = false;
    print("(e) a 43 KB reply inflating to 32 MiB", measure([&]() -> merrow::Task<void> {
              const KdsWsMessage reply = co_await e.ws.sendKdsMessage(u"SEARCHSELECTOUT"_s, Json::object());
              read = reply.success && reply.content().is_string();
          }));
    std::printf("%47s its data %.1f K characters as sent, %.1f MiB inflated; %s\n", "",
                double(merrow::jsonDump(packed).size()) / 1000, double(plain.size()) / (1024 * 1024),
                read ? "read" : "not read");
}

// Runs the work to its end on the event loop, untimed.
void runToEnd(const std::function<merrow::Task<void>()> &work)
{
    bool finished = false;
    start(work, finished);
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Lets what the work left behind (deferred deletes, the reading thread's hand-back) run for a moment.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// (f) The soak's shape: the day (3,052 orders) loaded into an empty display, then the link dropped, opened again
// and the day loaded again over its store, as the board does after a reconnect, five times. Nothing is trimmed by
// hand: the resident memory is what the process keeps.
int reloadResident(kdsbench::Engine &e, PeerThread &peer)
{
    const QString host = peer.cashier().host();
    const int port = peer.cashier().port();
    const auto reconnect = [&] {
        peer.run([&] { peer.cashier().abortConnections(); });
        while (e.ws.isConnected())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        runToEnd([&]() -> merrow::Task<void> { co_await e.ws.connect(host, port); });
    };
    const qint64 heapEmpty = kdsbench::heapInUseKb();
    const qint64 residentEmpty = kdsbench::residentKb();
    runToEnd([&]() -> merrow::Task<void> { co_await e.loads.loadSalesData(); });
    awaitShown(e.display);
    settle(500);
    const qint64 storeKb = kdsbench::heapInUseKb() - heapEmpty;
    const qint64 residentLoaded = kdsbench::residentKb();
    std::printf("(f) the day in the store: %lld dish lines, the store holds %.1f MB of heap; resident %.1f MB "
                "(+%.1f MB for the first load)\n",
                qlonglong(e.state.state().salesDetailList.size()), double(storeKb) / 1024,
                double(residentLoaded) / 1024, double(residentLoaded - residentEmpty) / 1024);
    for (int n = 1; n <= 5; ++n) {
        reconnect();
        if (!e.ws.isConnected()) {
            std::fprintf(stderr, "the link does not connect again\n");
            return 1;
        }
        const qint64 before = kdsbench::residentKb();
        const Figures f =
            measure([&]() -> merrow::Task<void> { co_await e.loads.loadSalesData(); }, shownBy(e.display), false);
        settle(1000);
        const qint64 after = kdsbench::residentKb();
        std::printf("    reload %d after a reconnect %9.1f ms  UI thread held at most %8.1f ms  peak +%7.1f MB  "
                    "resident after %7.1f MB: %+.1f MB over the loaded store (%+.1f MB over this reload's start)\n",
                    n, f.ms, f.longestHoldMs, double(f.peakAboveKb) / 1024, double(after) / 1024,
                    double(after - residentLoaded) / 1024, double(after - before) / 1024);
    }
    // What of it the allocator only holds free: given back by hand, as a check.
    QElapsedTimer trimming;
    trimming.start();
    malloc_trim(0);
    const double trimMs = double(trimming.nsecsElapsed()) / 1e6;
    std::printf("    trimmed by hand afterwards (%.1f ms): resident %.1f MB, %+.1f MB over the loaded store\n", trimMs,
                double(kdsbench::residentKb()) / 1024, double(kdsbench::residentKb() - residentLoaded) / 1024);
    return 0;
}

// ---- the item trace of pushes and the pictures of pushed templates -----------------------------------------

// A push of the content, sent by the cashier's thread and measured until the display handled it and, where the
// display writes the item trace aside, until the trace is written.
Figures measurePush(kdsbench::Engine &t, PeerThread &peer, KdsDatabase &db, const Json &content)
{
    const QString frame = merrow::jsonDump(peer.cashier().pushFrame(u"PUSHSALESUPDATE"_s, content));
    bool handled = false;
    bool traced = false;
    const QMetaObject::Connection seen = QObject::connect(&t.ws, &KdsWsService::pushReceived, [&](const CashierPush &) {
        handled = true;
#if __has_include("records/item_trace_push.h")
        merrow::runDetached(
            [](KdsOrderLoads &loads, KdsDatabase &db, bool &traced) -> merrow::Task<void> {
                // The push is merged (aside when large) and its trace asked for in its turn: the turn after it
                // comes once that is done.
                {
                    const KdsOrdersTurn turn = loads.ordersTurn();
                    co_await turn;
                }
                co_await db.pushTracesWritten();
                traced = true;
            }(t.loads, db, traced),
            [](std::exception_ptr) { std::abort(); });
#else
        Q_UNUSED(db);
        traced = true; // written before the push's handling ended
#endif
    });
    // A push the link refuses, or a link that drops, ends the case: it says why instead of waiting for ever.
    QString failed;
    const QMetaObject::Connection refused =
        QObject::connect(&t.ws, &KdsWsService::errorOccurred, [&failed](const WsError &error) { failed = error.text; });
    const Figures f = measure(
        [&]() -> merrow::Task<void> {
            peer.post([&] { peer.cashier().pushText(frame); });
            co_return;
        },
        [&] { return (handled && traced && !t.display.computingAside()) || !failed.isEmpty() || !t.ws.isConnected(); });
    QObject::disconnect(seen);
    QObject::disconnect(refused);
    if (!handled)
        std::printf("%47s not taken in: %s\n", "",
                    qPrintable(failed.isEmpty() ? u"the link dropped"_s : failed.left(200)));
    return f;
}

qint64 countOf(KdsDatabase &db, const char *event)
{
    merrow::SqlArgs args;
    args.push_back(event);
    const merrow::SqlRows rows = kdstest::awaitTask(
        db.adapter()->rawQuery("SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = ?", std::move(args)));
    return rows.front().at("n").get<qint64>();
}

bool picturesPending(const KdsConfigNotifier &config)
{
#if __has_include("engine/config/template_picture_checks.h")
    return config.checkingPictures();
#else
    Q_UNUSED(config);
    return false; // checked before the push's handling ended
#endif
}

// On a display of its own with a base database: whole-state pushes over a display that loaded their lines (25,000
// short dish lines; the peak day), each pushed a first and a second time and measured until its item trace is
// written; and a settings push of a ticket template holding 20 pictures at the pixel limit, measured until its
// pictures are checked.
void pushTraceAndTemplateCases()
{
    kdsbench::Engine t;
    t.cashierVersion = u"V0.01.100"_s;
    kdstest::ShellDatabases databases;
    KdsDatabase db(databases.adapter(merrow::DatabaseCategory::base), t.clock);
    DailyMaintenanceService maintenance(db, t.configStore.preferences, t.clock);
#if __has_include("engine/printing/local_printers.h")
    LocalPrinters printers(LocalPrinters::Deps{db, t.state, *t.config, t.printing, t.clock});
    t.loads.attachDatabase(KdsDatabaseServices{db, maintenance, printers});
#else
    t.loads.attachDatabase(KdsDatabaseServices{db, maintenance});
#endif
    merrow::setConsoleSink([](const QString &) {});
    PeerThread peer;
    if (!connectLink(t.ws, peer)) {
        std::fprintf(stderr, "the link of the push cases does not connect\n");
        return;
    }
    const auto rows = [&db] {
        return u"push %1, make %2, crossout %3, state %4"_s.arg(countOf(db, "push"))
            .arg(countOf(db, "make"))
            .arg(countOf(db, "crossout"))
            .arg(countOf(db, "state"));
    };

    // The content loaded (not measured), then pushed whole twice: a first push of its lines, then the same again.
    const auto loadThenPush = [&](const Json &content, const char *first, const char *again) {
        kdstest::FakeReply reply = kdstest::FakeReply::ok();
        reply.data = gzipCompress(merrow::jsonDump(Json{{"content", content}}));
        peer.run([&] { peer.cashier().setReply(u"LOADDATA"_s, reply); });
        (void)kdstest::awaitTask(t.loads.loadSalesData(), 120'000);
        awaitShown(t.display);
        for (const char *what : {first, again}) {
            print(what, measurePush(t, peer, db, content));
            std::printf("%47s trace rows: %s\n", "", qPrintable(rows()));
        }
    };
    // 25,000 short dish lines (2,500 orders of 10).
    loadThenPush(kdsbench::peakOrders(1, 2500, 10, t.clock.now()), "(t1) 25,000 short lines pushed whole, first",
                 "(t2) the same 25,000 lines pushed again");
    // The peak day (9,164 full dish lines).
    loadThenPush(kdsbench::peakDay(t.clock.now()), "(t3) the peak day pushed whole, first",
                 "(t4) the peak day pushed whole again");

    // A ticket template with 20 pictures at the pixel limit, each a different one (4096 wide, 4096 to 4077 high),
    // by a settings push.
    const Json templates = kdsbench::templatesWithPictures(20);
    const QString frame = merrow::jsonDump(peer.cashier().pushFrame(
        u"UPDATESYSSETTING"_s, Json{{"data", Json{{"PRINT_TEMPLATE_JSON", merrow::jsonDump(templates)}}}}));
    int changes = 0;
    QObject::connect(t.config.get(), &KdsConfigNotifier::changed, [&changes] { ++changes; });
    print("(t5) a template of 20 pictures at the limit",
          measure(
              [&]() -> merrow::Task<void> {
                  peer.post([&] { peer.cashier().pushText(frame); });
                  co_return;
              },
              [&] { return changes > 0 && !picturesPending(*t.config); }));
    qint64 kept = 0;
    const std::optional<Json> stored = merrow::jsonParse(t.config->state().printTemplateJson);
    if (stored)
        for (const Json &e : (*stored)["kitchen"][0]["header"]["elements"])
            kept += e.value("data", std::string()).empty() ? 0 : 1;
    std::printf("%47s %.2f MB pushed; %lld pictures kept\n", "", double(frame.toUtf8().size()) / 1e6, qlonglong(kept));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each case as it ends, also into a file
    merrow::setConsoleSink([](const QString &) {}); // the log lines are not what is measured
    bool hostile = true;
    bool reload = false;
    for (int i = 1; i < argc; ++i) {
        hostile = hostile && std::strcmp(argv[i], "--no-hostile") != 0;
        reload = reload || std::strcmp(argv[i], "--reload") == 0;
    }

    kdsbench::Engine e;
    e.cashierVersion = u"V0.01.100"_s;
    e.loads.markSalesDataUnsynced();
    PeerThread peer;
    if (!peer.listening()) {
        std::fprintf(stderr, "the fake cashier does not listen\n");
        return 1;
    }
    const Json day = kdsbench::peakDay(e.clock.now());
    if (!reload) {
        describeDay("The peak day", day);
        // A long real day must pass every bound of the streamed load.
        describeDay("A long day (10,000 orders)", kdsbench::peakDay(e.clock.now(), 10'000, 30'000));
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
    if (!connectLink(e.ws, peer)) {
        std::fprintf(stderr, "the link does not connect\n");
        return 1;
    }
    if (reload)
        return reloadResident(e, peer);

    qsizetype lines = 0;
    print("(a) the day read by the link into its lists", measure([&]() -> merrow::Task<void> {
              const CashierReply<SalesLoad> reply = co_await e.ws.loadSalesData();
              lines = reply.body && reply.body->lines && reply.body->lines->ok() ? reply.body->lines->get().size() : -1;
          }));
    std::printf("%47s %lld dish lines read\n", "", qlonglong(lines));
    const Figures loaded =
        measure([&]() -> merrow::Task<void> { co_await e.loads.loadSalesData(); }, shownBy(e.display));
    print("(b) the day loaded into an empty display", loaded);
    std::printf("%47s %lld dish lines in the store, which holds %.1f MB of heap\n", "",
                qlonglong(e.state.state().salesDetailList.size()),
                double(loaded.heapAfterKb - loaded.heapBeforeKb) / 1024);
    const Figures reloaded =
        measure([&]() -> merrow::Task<void> { co_await e.loads.loadSalesData(); }, shownBy(e.display));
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
    compressedSmallFrame(e, peer);
    pushTraceAndTemplateCases();

    // (f) in a fresh process: what this one holds after (a) to (e) is not the soak's.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--reload"_s});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        std::fprintf(stderr, "the reload case failed\n");
    return 0;
}
