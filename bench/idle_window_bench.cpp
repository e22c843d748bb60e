// What a display costs while nobody touches it: the normal board with a peak store (200 open orders,
// 1,600 dish lines) in the application's root window, beside an empty Qt Quick window, each in a process
// of its own on a virtual X server (xcb, the scene graph's default backend: the platform the program
// uses) at 1920x1080. After the window settles, measures over 30 s the CPU time of the process (all its
// threads), the frames the window renders, and at the end the resident memory. The board's clock runs
// with the wall clock, so its 10 s refresh runs as on a shop's display.
// Goals: the board within 50 MiB of the empty window, its idle CPU 0 % of a core.
//   idle_window_bench [seconds]        (the measured span; 30 when not given)
#include "engine/orders/kds_shopping_service.h"
#include "host/xvfb_display.h"
#include "merrow/log/console.h"
#include "peak_orders.h"
#include "shell_fakes/shell_stage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

constexpr QSize kScreen(1920, 1080);
constexpr int kSettleMs = 3000;
constexpr double kMemoryGoalMiB = 50;

qint64 cpuMicros()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000 + usage.ru_utime.tv_usec
        + usage.ru_stime.tv_usec;
}

// One window's figures, as the measuring process prints them and the parent reads them back.
struct Idle
{
    double residentMiB = 0;
    double cpuPercent = 0;
    int frames = 0;
};

// With KDS_BENCH_STEPS set, the resident memory after each step of the start, to find what takes it.
void step(const char *what)
{
    if (qEnvironmentVariableIsSet("KDS_BENCH_STEPS"))
        std::fprintf(stderr, "%-28s %7.1f MiB\n", what, double(kdsbench::residentKb()) / 1024.0);
}

// Shows the window, lets it settle, then measures it idle for `seconds`. `tick` runs once a second.
Idle measure(QQuickWindow &window, int seconds, const std::function<void()> &tick)
{
    std::atomic<int> frames = 0;
    // The render thread swaps: counted where it happens.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 15000))
        std::fprintf(stderr, "the window was not exposed\n");
    QTest::qWait(kSettleMs);
    step("shown and settled");
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start(1000);
    frames = 0;
    const qint64 cpuBefore = cpuMicros();
    QElapsedTimer wall;
    wall.start();
    // An event loop that sleeps until something happens, as the program's does (a polling wait would be
    // measured instead of the window).
    QEventLoop idleLoop;
    QTimer::singleShot(seconds * 1000, &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    const double cpu = double(cpuMicros() - cpuBefore) / double(wall.nsecsElapsed() / 1000);
    return {double(kdsbench::residentKb()) / 1024.0, cpu * 100.0, frames.load()};
}

int runEmpty(int seconds)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 1920; height: 1080; color: \"white\" }\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    const Idle idle = measure(*window, seconds, [] {});
    std::printf("idle %.1f %.3f %d\n", idle.residentMiB, idle.cpuPercent, idle.frames);
    return 0;
}

int runBoard(int seconds)
{
    merrow::setConsoleSink([](const QString &) {});
    step("application");
    kdstest::ShellRig rig;
    step("services");
    kdstest::ShellStage stage(rig, kScreen);
    step("root window made");
    if (!stage.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(stage.error()));
        return 1;
    }
    rig.setMode(SysModelType::kds, u"KDS"_s);
    rig.setAuthenticated(true);
    rig.setConnected(true);
    KdsShoppingService &engine = rig.container.shopping();
    engine.markSalesDataUnsynced();
    engine.updateLocalData(decodeSalesUpdate(kdsbench::peakOrders(1, 200, 8, rig.clock.now())));
    step("200 orders merged");
    rig.router->go(u"/kds/normal"_s);
    rig.settle();
    step("board made");
    const Idle idle = measure(*stage.window(), seconds, [&rig] { rig.clock.advance(1000); });
    std::printf("idle %.1f %.3f %d\n", idle.residentMiB, idle.cpuPercent, idle.frames);
    return 0;
}

// Runs this program again for one window on the display and reads its figures.
std::optional<Idle> child(const QString &display, const QString &which, int seconds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_OPENGL", "LIBGL_ALWAYS_SOFTWARE",
                             "QT_LOGGING_RULES", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DISPLAY"_s, display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {u"--window"_s, which, QString::number(seconds)});
    if (!process.waitForFinished((seconds + 120) * 1000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(u"idle (\\S+) (\\S+) (\\d+)"_s).match(out);
    if (process.exitCode() != 0 || !m.hasMatch())
        return std::nullopt;
    return Idle{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toInt()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--window") == 0) {
        QGuiApplication app(argc, argv);
        const int seconds = QByteArray(argv[3]).toInt();
        return qstrcmp(argv[2], "board") == 0 ? runBoard(seconds) : runEmpty(seconds);
    }
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;
    kdstest::XvfbDisplay display;
    if (!display.start(kScreen.width(), kScreen.height())) {
        std::fprintf(stderr, "no virtual display: %s\n", qPrintable(display.why()));
        return 1;
    }
    const std::optional<Idle> empty = child(display.name(), u"empty"_s, seconds);
    const std::optional<Idle> board = child(display.name(), u"board"_s, seconds);
    if (!empty || !board) {
        std::fprintf(stderr, "a measuring process failed\n");
        return 1;
    }
    const char *row = "%-30s resident %7.1f MiB  idle CPU %6.2f %% of a core  %4d frames in %d s\n";
    std::printf(row, "empty Qt Quick window", empty->residentMiB, empty->cpuPercent, empty->frames, seconds);
    std::printf(row, "board, 200 orders", board->residentMiB, board->cpuPercent, board->frames, seconds);
    const double over = board->residentMiB - empty->residentMiB;
    const bool memoryOk = over <= kMemoryGoalMiB;
    // Whole percent, as a task manager shows it.
    const bool cpuOk = board->cpuPercent < 0.5;
    std::printf("board over the empty window: %+.1f MiB (goal %.0f MiB): %s\n", over, kMemoryGoalMiB,
                memoryOk ? "yes" : "no");
    std::printf("board idle CPU rounds to 0 %%: %s\n", cpuOk ? "yes" : "no");
    std::fflush(stdout);
    return memoryOk && cpuOk ? 0 : 2;
}
