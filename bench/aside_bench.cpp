// Work aside against the UI thread, on as few cores as a small kitchen PC has (two by default): (p) a ticket
// template of 20 pictures at the pixel limit checked aside, the longest the UI thread was held meanwhile; and how
// long a shutdown waits when it comes during aside work: (s1) the redisplay of a peak day's store, (s2) the merge
// of a whole-state push of it, each against the same display shut down idle.
//   aside_bench [--cores N]
#include "bench_engine.h"
#include "engine/config/template_picture_checks.h"
#include "link/cashier_messages.h"
#include "merrow/log/console.h"
#include "peak_orders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <sched.h>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Keeps this process (and every thread it starts from now on) on the first n cores it may use.
void keepToCores(int n)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    sched_setaffinity(0, sizeof(kept), &kept);
}

// Runs the event loop until done() holds: the time it took and the longest time the UI thread was held
// meanwhile (a probe on it ticks every millisecond).
std::pair<double, double> runUntil(const std::function<bool()> &done)
{
    const kdsbench::HoldProbe probe;
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return {probe.elapsedMs(), probe.longestHoldMs()};
}

void picturesChecked()
{
    const Json templates = kdsbench::templatesWithPictures(20);
    TemplatePictureChecks checks;
    bool checked = false;
    QObject::connect(&checks, &TemplatePictureChecks::checked, [&] { checked = !checks.checking(); });
    const QString text = merrow::jsonDump(templates);
    const auto [ms, held] = runUntil([&, started = false]() mutable {
        if (!started) {
            started = true;
            checked = !checks.apply(text).checking;
        }
        return checked;
    });
    std::printf("(p) 20 pictures at the limit checked aside %9.1f ms  UI thread held at most %7.1f ms\n", ms, held);
}

CashierPush salesPush(const Json &content)
{
    const Json frame{{"bizType", "PUSHSALESUPDATE"},
                     {"EVENT", "PUSHSALESUPDATE"},
                     {"swapType", 2},
                     {"msgType", "MobileKds"},
                     {"success", true},
                     {"data", Json{{"content", content}}}};
    return CashierPush::decode(KdsWsMessage::fromJson(frame));
}

// A display that holds the peak day, every page shown.
std::unique_ptr<kdsbench::Engine> loadedDisplay(const Json &day)
{
    auto e = std::make_unique<kdsbench::Engine>();
    e->pushes.handlePush(salesPush(day));
    runUntil([&e] { return !e->loads.ordersBusy() && !e->display.computingAside(); });
    return e;
}

// The time the display's shutdown takes once the work has started.
double shutDown(std::unique_ptr<kdsbench::Engine> e, const std::function<void(kdsbench::Engine &)> &work)
{
    if (work)
        work(*e);
    QElapsedTimer clock;
    clock.start();
    e.reset();
    return double(clock.nsecsElapsed()) / 1e6;
}

void shutdowns()
{
    kdstest::ManualClock time;
    const Json day = kdsbench::peakDay(time.now());
    const double idle = shutDown(loadedDisplay(day), {});
    // The whole computation, for scale.
    auto timed = loadedDisplay(day);
    timed->display.getShowData({.source = u"BENCH"_s});
    const double redisplay = runUntil([&timed] { return !timed->display.computingAside(); }).first;
    timed->pushes.handlePush(salesPush(day));
    const double merge = runUntil([&timed] { return !timed->loads.ordersBusy(); }).first;
    timed.reset();
    const double duringRedisplay =
        shutDown(loadedDisplay(day), [](kdsbench::Engine &e) { e.display.getShowData({.source = u"BENCH"_s}); });
    const double duringMerge =
        shutDown(loadedDisplay(day), [&day](kdsbench::Engine &e) { e.pushes.handlePush(salesPush(day)); });
    std::printf("(s0) shut down idle                          %9.1f ms\n", idle);
    std::printf("(s1) shut down during the redisplay aside    %9.1f ms  (the whole redisplay %.1f ms)\n",
                duringRedisplay, redisplay);
    std::printf("(s2) shut down during a whole push's merge   %9.1f ms  (the whole merge %.1f ms)\n", duringMerge,
                merge);
}

} // namespace

int main(int argc, char *argv[])
{
    int cores = 2;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--cores") == 0)
            cores = std::atoi(argv[i + 1]);
    keepToCores(cores); // before any thread starts: they all inherit it
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    merrow::setConsoleSink([](const QString &) {});
    std::printf("on %d cores\n", cores);
    picturesChecked();
    shutdowns();
    return 0;
}
