// The program as a kitchen runs it: the application's root window (offscreen, Qt Quick's software renderer,
// 1920x1080) showing the normal board, with its models and the served history, over a store of 3,000 dish lines
// (and 9,000); the cashier PC on a thread of its own pushes one new order of three lines every 500 ms over the
// link on loopback, and drops the link twice; after each drop the link comes back and the board reloads the day,
// as it does after a reconnect. The display's clock runs with the wall clock (its 10 s refresh, heartbeats and
// back-off as in a shop).
// Reports, for the pushes: push -> pages published (the push's order in the display state and no redisplay left
// computing) and push -> frame rendered (the window's next frame after that), median, p90 and max; the UI
// thread's longest hold while pushes come and while the link reloads; and for each drop the resident memory just
// before it, its peak until 30 s after the reload, and 30 s after the reload (with the heap in use beside it, to
// tell memory the allocator only holds free from memory the display holds).
//   soak_bench [--lines N] [--seconds S] [--drops D] [--aside-lines A]
// S: the pushes before the first drop (30 s when not given); D: the drops (2); A: the store from which the redisplay
// is computed off the UI thread (the display's own when not given). Without --lines: 3,000, then
// 9,000 lines, each in a process of its own. KDS_BENCH_SERIES=1 prints every push's times.
#include "cashier_thread.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "link/kds_ws_service.h"
#include "link/ws_compression.h"
#include "merrow/log/console.h"
#if __has_include("merrow/platform/free_memory.h")
#include "merrow/platform/free_memory.h"
#endif
#include "peak_orders.h"
#include "shell_fakes/shell_stage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

constexpr int kPushEveryMs = 500;
constexpr int kLinesPerOrder = 3;
constexpr int kAfterReloadMs = 30'000;
constexpr int kFirstPushedOrder = 100'001; // above every order of the day
constexpr qint64 kHoldLimitMs = 100;
constexpr int kProbeMs = 4;

// One monotonic clock for both threads (the cashier stamps a push when it sends it, the display when it shows it).
QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

double nowMs()
{
    return double(monotonic().nsecsElapsed()) / 1e6;
}

double mib(qint64 kb)
{
    return double(kb) / 1024.0;
}

// Whether the display computes a redisplay off the UI thread now (a display that never does: no). A template, so
// that the bench builds over a display without it.
template <typename Display> bool computingAside(const Display &display)
{
    if constexpr (requires { display.computingAside(); })
        return display.computingAside();
    else
        return false;
}

// Where the display computes a redisplay aside from, and setting it (a display that has no such size: 0, and
// nothing to set). Templates, so that the bench builds over such a display.
template <typename Display> qsizetype asideLinesOf()
{
    if constexpr (requires { Display::asideLines(); })
        return Display::asideLines();
    else
        return 0;
}

template <typename Display> void setAsideLinesOf(qsizetype lines)
{
    if constexpr (requires { Display::setAsideLines(lines); })
        Display::setAsideLines(lines);
}

// A series' median, 90th percentile and maximum.
struct Spread
{
    double median = 0;
    double p90 = 0;
    double max = 0;
    qsizetype count = 0;
};

Spread spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values.at(std::min(values.size() - 1, qsizetype(q * values.size()))); };
    return {at(0.5), at(0.9), values.last(), values.size()};
}

// A pushed order on its way: sent by the cashier, then seen in the published pages, then on screen.
struct Push
{
    QString salesId;
    double sentMs = 0;
    double publishedMs = -1;
    double framedMs = -1;
};

// What the cashier's thread tells the display's: the pushes it sent, in order.
struct Ledger
{
    QMutex mutex;
    QList<std::pair<QString, double>> sent;
    std::atomic<int> pushed = 0;
    std::atomic<int> limit = 0; // the cashier pushes while pushed < limit
    std::atomic<int> loadsAsked = 0; // LOADDATA requests the cashier received
};

// The cashier's orders: the day's, and then one new order per push.
Json orderContent(int n, const QDateTime &now)
{
    return kdsbench::peakOrders(n, n, kLinesPerOrder, now);
}

void appendOrders(Json &day, const Json &orders)
{
    for (const char *key : {"pos_salesh", "pos_salesTable", "pos_salesdetail"})
        for (const Json &entry : orders[key])
            day[key].push_back(entry);
}

// With KDS_BENCH_ARENAS set, each arena of the allocator: the memory it has from the system and what of it is free
// (from malloc_info), to tell in which threads' arenas freed memory stays resident.
void printArenas(const char *when)
{
    if (!qEnvironmentVariableIsSet("KDS_BENCH_ARENAS"))
        return;
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    if (!stream)
        return;
    malloc_info(0, stream);
    std::fclose(stream);
    const QString xml = QString::fromUtf8(text, qsizetype(size));
    std::free(text);
    std::printf("  arenas %s (MiB from the system / free in it):", when);
    const QRegularExpression heap(u"<heap nr=\"(\\d+)\">.*?<total type=\"fast\" count=\"\\d+\" size=\"(\\d+)\"/>"
                                  u"\\s*<total type=\"rest\" count=\"\\d+\" size=\"(\\d+)\"/>.*?"
                                  u"<system type=\"current\" size=\"(\\d+)\"/>"_s,
                                  QRegularExpression::DotMatchesEverythingOption);
    for (auto it = heap.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        std::printf(" #%s %.1f/%.1f", qPrintable(m.captured(1)), m.captured(4).toDouble() / 1048576.0,
                    (m.captured(2).toDouble() + m.captured(3).toDouble()) / 1048576.0);
    }
    std::printf("\n");
}

struct DropFigures
{
    double reloadMs = 0;
    double backMs = 0; // until the link was back
    qint64 before = 0;
    qint64 heapBefore = 0;
    qint64 peak = 0;
    qint64 after = 0;
    qint64 heapAfter = 0;
};

class Soak
{
public:
    Soak(int lines, int warmSeconds, int drops, quint16 port)
        : m_lines(lines)
        , m_warmPushes(warmSeconds * 1000 / kPushEveryMs)
        , m_drops(drops)
        , m_stage(m_rig, QSize(1920, 1080))
        , m_cashier(port)
    { }

    int run();

private:
    // Runs the event loop until the condition holds (looked at every 10 ms); false when it did not within the time.
    // The loop sleeps between events, as the program's does: a loop that polls would be measured instead.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        if (condition())
            return true;
        const double end = nowMs() + timeoutMs;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (condition() || nowMs() > end)
                loop.quit();
        });
        check.start(10);
        loop.exec();
        return condition();
    }
    // The pushes the cashier made before the drop (and at the start, the day alone), as its replies carry them.
    int pushesBeforeDrop(int drop) const { return drop == 0 ? 0 : m_warmPushes + (drop - 1) * m_pushesBetweenDrops; }
    void prepareCashier();
    void startPushing();
    void follow();
    void takeSent();
    void onPublished(unsigned slices);
    void onFrame();
    bool linkUp() { return m_rig.container.ws().isConnected(); }
    bool reloaded() { return m_rig.container.orderLoads().detailsSynced() && !computingAside(display()); }
    KdsOrderDisplay &display() { return m_rig.container.orderDisplay(); }
    void report(const QList<DropFigures> &drops, double firstLoadMs);

    const int m_lines;
    const int m_warmPushes;
    const int m_drops;
    // After a reload, pushes for the 30 s measured and a margin for the reload itself.
    const int m_pushesBetweenDrops = (kAfterReloadMs + 10'000) / kPushEveryMs;
    kdstest::ShellRig m_rig;
    kdstest::ShellStage m_stage;
    kdsbench::CashierThread m_cashier;
    Ledger m_ledger;
    QList<QString> m_replies; // the day as each load after a drop finds it (compressed, as V0.01.100 sends it)
    QDateTime m_start;
    qsizetype m_seen = 0; // entries of the ledger taken
    std::vector<Push> m_pushes;
    qsizetype m_firstUnpublished = 0;
    bool m_reloading = false;
    double m_longestPushHoldMs = 0;
    double m_longestReloadHoldMs = 0;
    int m_holdsOverLimit = 0;
    int m_frames = 0;
    double m_lastTick = 0;
};

void Soak::prepareCashier()
{
    m_start = m_rig.clock.now();
    // Built before anything is measured, and the allocator's free memory given back afterwards: the figures are
    // the display's, not the cashier's.
    m_cashier.run([this] {
        Json day = kdsbench::peakDay(m_start, m_lines / kLinesPerOrder, m_lines);
        int pushed = 0;
        for (int drop = 0; drop <= m_drops; ++drop) {
            for (; pushed < pushesBeforeDrop(drop); ++pushed)
                appendOrders(day, orderContent(kFirstPushedOrder + pushed, m_start));
            m_replies.append(gzipCompress(merrow::jsonDump(Json{{"content", day}})));
        }
    });
    malloc_trim(0);
}

void Soak::startPushing()
{
    m_cashier.run([this] {
        QObject::connect(&m_cashier.cashier(), &kdstest::FakeCashier::frameReceived, &m_cashier.cashier(),
                         [this](const kdstest::FakeFrame &frame) {
                             if (frame.bizType == u"LOADDATA"_s)
                                 ++m_ledger.loadsAsked;
                         });
        auto *timer = new QTimer(&m_cashier.home());
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [this] {
            kdstest::FakeCashier &cashier = m_cashier.cashier();
            // A cashier whose display dropped keeps the order for the display's reload.
            if (m_ledger.pushed >= m_ledger.limit || cashier.openConnectionCount() == 0)
                return;
            const int n = kFirstPushedOrder + m_ledger.pushed;
            const QString frame = merrow::jsonDump(cashier.pushFrame(u"PUSHSALESUPDATE"_s, orderContent(n, m_start)));
            {
                QMutexLocker lock(&m_ledger.mutex);
                m_ledger.sent.append({u"P%1"_s.arg(n), nowMs()});
            }
            ++m_ledger.pushed;
            cashier.pushText(frame);
        });
        timer->start(kPushEveryMs);
    });
}

void Soak::takeSent()
{
    QMutexLocker lock(&m_ledger.mutex);
    for (; m_seen < m_ledger.sent.size(); ++m_seen)
        m_pushes.push_back({m_ledger.sent.at(m_seen).first, m_ledger.sent.at(m_seen).second});
}

void Soak::onPublished(unsigned slices)
{
    takeSent();
    if (!(slices & unsigned(KdsStateSlice::pages)) || m_firstUnpublished >= qsizetype(m_pushes.size()))
        return;
    const double at = nowMs();
    // The pushes whose orders the state holds now; the newest orders stand at the end of its list.
    const QList<Shared<Salesh>> &heads = m_rig.state.state().saleshList;
    QList<qsizetype> shown;
    for (qsizetype i = m_firstUnpublished; i < qsizetype(m_pushes.size()); ++i) {
        if (m_pushes[i].publishedMs >= 0)
            continue;
        for (qsizetype h = heads.size() - 1; h >= 0; --h)
            if (heads.at(h)->id == m_pushes[i].salesId) {
                shown.append(i);
                break;
            }
    }
    // Pages are written only by a redisplay over the store as it is (one computed aside over a store changed
    // meanwhile is dropped): pages written while the store holds the push's order show it, whatever redisplay is
    // asked next (a refresh tick right after them would otherwise hold the push back until the next push).
    for (qsizetype i : std::as_const(shown))
        m_pushes[i].publishedMs = at;
    while (m_firstUnpublished < qsizetype(m_pushes.size()) && m_pushes[m_firstUnpublished].publishedMs >= 0)
        ++m_firstUnpublished;
}

void Soak::onFrame()
{
    ++m_frames;
    const double at = nowMs();
    for (Push &push : m_pushes)
        if (push.publishedMs >= 0 && push.framedMs < 0 && push.publishedMs <= at)
            push.framedMs = at;
}

void Soak::follow()
{
    QObject::connect(&m_rig.state, &KdsStateNotifier::changed, &m_rig.state,
                     [this](unsigned slices) { onPublished(slices); });
    // The software renderer draws on this thread; told directly, as the frame is swapped.
    QObject::connect(
        m_stage.window(), &QQuickWindow::frameSwapped, m_stage.window(), [this] { onFrame(); }, Qt::DirectConnection);
    // The UI thread's holds: a timer that should tick every 4 ms (finer, its own wake-ups would cost the two cores
    // a share that the program does not pay).
    auto *probe = new QTimer(m_stage.window());
    probe->setTimerType(Qt::PreciseTimer);
    QObject::connect(probe, &QTimer::timeout, [this] {
        const double now = nowMs();
        const double held = now - m_lastTick;
        m_lastTick = now;
        double &longest = m_reloading ? m_longestReloadHoldMs : m_longestPushHoldMs;
        longest = std::max(longest, held);
        if (!m_reloading && held > kHoldLimitMs)
            ++m_holdsOverLimit;
    });
    m_lastTick = nowMs();
    probe->start(kProbeMs);
    // The display's clock follows the wall clock.
    auto *pump = new QTimer(m_stage.window());
    auto last = std::make_shared<double>(nowMs());
    QObject::connect(pump, &QTimer::timeout, [this, last] {
        const double now = nowMs();
        const qint64 step = qint64(now - *last);
        *last += double(step);
        m_rig.clock.advance(step);
    });
    pump->start(100);
}

int Soak::run()
{
    if (!m_stage.error().isEmpty() || !m_cashier.listening()) {
        std::fprintf(stderr, "no window or no cashier: %s\n", qPrintable(m_stage.error()));
        return 1;
    }
    m_rig.logs.reset(); // the captured log would grow for as long as the soak runs
    prepareCashier();
    m_cashier.run([this] {
        kdstest::FakeReply reply = kdstest::FakeReply::ok();
        reply.data = m_replies.at(0);
        m_cashier.cashier().setReply(u"LOADDATA"_s, reply);
    });
    m_rig.setMode(SysModelType::kds, u"KDS"_s);
    m_rig.setAuthenticated(true);
    // A cashier of V0.01.100: it sends the day compressed.
    m_rig.state.updatePcDeviceVersion(u"V0.01.100"_s);
    const qint64 empty = kdsbench::residentKb();
    // Connected as the login screen connects (the cashier's port is the link's port): the link then comes back by
    // itself after a drop and the board reloads, as in the program.
    merrow::runDetached(
        [](KdsConnectionNotifier &connection, QString host) -> merrow::Task<void> {
            (void)co_await connection.connect(host);
        }(m_rig.connection, m_cashier.cashier().host()),
        [](std::exception_ptr) {});
    if (!waitUntil([this] { return linkUp(); }, 10'000)) {
        std::fprintf(stderr, "the link does not connect\n");
        return 1;
    }
    KdsOrderLoads &loads = m_rig.container.orderLoads();
    loads.markSalesDataUnsynced();
    // The board's first visit loads the day.
    const double loadStart = nowMs();
    m_rig.router->go(u"/kds/normal"_s);
    if (!waitUntil([this] { return reloaded(); }, 120'000)) {
        std::fprintf(stderr, "the day does not load\n");
        return 1;
    }
    const double firstLoadMs = nowMs() - loadStart;
    follow();
    waitUntil([] { return false; }, 2'000); // the first frames
    std::printf("soak %d: %lld dish lines loaded in %.0f ms; resident %.1f MiB (%.1f before the load), %d frames "
                "drawn since\n",
                m_lines, qlonglong(m_rig.state.state().salesDetailList.size()), firstLoadMs,
                mib(kdsbench::residentKb()), mib(empty), m_frames);

    QList<DropFigures> drops;
    startPushing();
    for (int drop = 1; drop <= m_drops + 1; ++drop) {
        // Up to the pushes that the next drop's reload carries; after the last drop, one more phase.
        m_ledger.limit = drop <= m_drops ? pushesBeforeDrop(drop) : pushesBeforeDrop(m_drops) + m_pushesBetweenDrops;
        const double phaseStart = nowMs();
        // Every push of the phase sent and shown (or given up on after 5 s), and the phase at least 30 s long.
        waitUntil(
            [&] {
                return m_ledger.pushed >= m_ledger.limit && nowMs() - phaseStart >= kAfterReloadMs
                    && (m_firstUnpublished >= qsizetype(m_pushes.size()) || nowMs() - m_pushes.back().sentMs > 5'000);
            },
            600'000);
        waitUntil([] { return false; }, 1'000);
        if (!drops.isEmpty()) {
            printArenas("30 s after the reload");
            drops.last().after = kdsbench::residentKb();
            drops.last().heapAfter = kdsbench::heapInUseKb();
            drops.last().peak = kdsbench::peakResidentKb();
        }
        if (drop > m_drops)
            break;
        printArenas("before the drop");
        DropFigures f;
        f.before = kdsbench::residentKb();
        f.heapBefore = kdsbench::heapInUseKb();
        kdsbench::resetPeakResident();
        m_reloading = true;
        const double dropAt = nowMs();
        const QString reply = m_replies.at(drop);
        m_cashier.post([this, reply] {
            kdstest::FakeReply load = kdstest::FakeReply::ok();
            load.data = reply;
            m_cashier.cashier().setReply(u"LOADDATA"_s, load);
            m_cashier.cashier().clearRecords();
            m_cashier.cashier().abortConnections();
        });
        const int loadsBefore = m_ledger.loadsAsked;
        if (!waitUntil([this] { return !linkUp(); }, 10'000) || !waitUntil([this] { return linkUp(); }, 60'000)) {
            std::fprintf(stderr, "the link does not drop and come back\n");
            return 1;
        }
        f.backMs = nowMs() - dropAt;
        // The board reloads the day once the link is back.
        if (!waitUntil([&] { return m_ledger.loadsAsked > loadsBefore && reloaded(); }, 120'000)) {
            std::fprintf(stderr, "the day does not load again (%d loads asked, %d before; synced %d, aside %d)\n",
                         int(m_ledger.loadsAsked), loadsBefore, int(m_rig.container.orderLoads().detailsSynced()),
                         int(computingAside(display())));
            return 1;
        }
        f.reloadMs = nowMs() - dropAt;
        m_reloading = false;
        drops.append(f);
    }
    report(drops, firstLoadMs);
    // What of the resident memory the allocator only holds free: given back by hand, as a check.
    const qint64 untrimmed = kdsbench::residentKb();
    const double trimStart = nowMs();
    malloc_trim(0);
    std::printf("soak %d: trimmed by hand at the end (%.1f ms): resident %.1f MiB, %+.1f MiB\n", m_lines,
                nowMs() - trimStart, mib(kdsbench::residentKb()), mib(kdsbench::residentKb() - untrimmed));
    return 0;
}

void Soak::report(const QList<DropFigures> &drops, double firstLoadMs)
{
    Q_UNUSED(firstLoadMs);
    QList<double> published;
    QList<double> framed;
    int unpublished = 0;
    int unframed = 0;
    for (const Push &push : m_pushes) {
        if (push.publishedMs < 0) {
            ++unpublished;
            continue;
        }
        published.append(push.publishedMs - push.sentMs);
        if (push.framedMs < 0)
            ++unframed;
        else
            framed.append(push.framedMs - push.sentMs);
    }
    if (qEnvironmentVariableIsSet("KDS_BENCH_SERIES"))
        for (const Push &push : m_pushes)
            std::printf("  %s sent %.1f published %+.1f framed %+.1f\n", qPrintable(push.salesId), push.sentMs,
                        push.publishedMs - push.sentMs, push.framedMs - push.sentMs);
    const Spread p = spreadOf(published);
    const Spread f = spreadOf(framed);
    std::printf("soak %d: %zu pushes, %d not published, %d published but no frame after; %d frames; %lld lines at "
                "the end\n",
                m_lines, m_pushes.size(), unpublished, unframed, m_frames,
                qlonglong(m_rig.state.state().salesDetailList.size()));
    std::printf("soak %d: push -> pages published  median %7.1f  p90 %7.1f  max %7.1f ms\n", m_lines, p.median, p.p90,
                p.max);
    std::printf("soak %d: push -> frame rendered   median %7.1f  p90 %7.1f  max %7.1f ms\n", m_lines, f.median, f.p90,
                f.max);
    std::printf("soak %d: UI thread longest hold   pushes %7.1f ms (%d over %lld ms)  reloads %7.1f ms\n", m_lines,
                m_longestPushHoldMs, m_holdsOverLimit, qlonglong(kHoldLimitMs), m_longestReloadHoldMs);
    for (qsizetype i = 0; i < drops.size(); ++i) {
        const DropFigures &d = drops.at(i);
        std::printf("soak %d: drop %lld  link back %5.0f ms, reloaded %6.0f ms  resident before %7.1f MiB  peak %+7.1f "
                    " 30 s after %+7.1f "
                    "MiB  (heap in use %+.1f)\n",
                    m_lines, qlonglong(i + 1), d.backMs, d.reloadMs, mib(d.before), mib(d.peak - d.before),
                    mib(d.after - d.before), mib(d.heapAfter - d.heapBefore));
    }
    std::fflush(stdout);
}

int runChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, arguments);
    if (!child.waitForFinished(1'800'000) || child.exitStatus() != QProcess::NormalExit)
        return 1;
    return child.exitCode();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#if __has_include("merrow/platform/free_memory.h")
    merrow::limitFreeMemoryHeld(); // as the program starts (a tree without it measures without it)
#endif
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    merrow::setConsoleSink([](const QString &) {}); // the log lines are not what is measured
    monotonic();
    QStringList args = app.arguments();
    args.removeFirst();
    const auto option = [&](const QString &name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    const int seconds = option(u"--seconds"_s, 30);
    const int drops = option(u"--drops"_s, 2);
    const int lines = option(u"--lines"_s, 0);
    // Where the redisplay goes aside, to weigh the hand-off against the UI thread's hold.
    const int asideLines = option(u"--aside-lines"_s, int(asideLinesOf<KdsOrderDisplay>()));
    setAsideLinesOf<KdsOrderDisplay>(asideLines);
    if (lines > 0) {
        // The link's port, free now, for the cashier of this run (the display connects to the link's port).
        quint16 port = 0;
        {
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, 0))
                port = probe.serverPort();
        }
        qputenv("KDS_CASHIER_PORT", QByteArray::number(port));
        Soak soak(lines, seconds, drops, port);
        return soak.run();
    }
    int failed = 0;
    for (int size : {3000, 9000})
        failed |= runChild(QCoreApplication::applicationFilePath(),
                           {u"--lines"_s, QString::number(size), u"--seconds"_s, QString::number(seconds), u"--drops"_s,
                            QString::number(drops), u"--aside-lines"_s, QString::number(asideLines)});
    return failed;
}
