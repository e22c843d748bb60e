// What a display costs while nobody touches it: the normal board with a peak store (200 open orders,
// 1,600 dish lines) in the application's root window, beside an empty Qt Quick window, each in a process
// of its own on a virtual X server (xcb, the scene graph's default backend: the platform the program
// uses) at 1920x1080. After the window settles, measures over 30 s the CPU time of the process (all its
// threads), the frames the window renders, and at the end its memory. The board's clock runs with the
// wall clock, so its 10 s refresh runs as on a shop's display.
// The empty window is measured twice: bare, and with one line of the board's text in each weight it uses,
// so that both processes have loaded the same fonts (a CJK face costs its file's mapped pages and a glyph
// cache whatever draws it). The goal is taken against the second.
// Memory is given three ways: resident (what top shows; a font file that the GUI and the render thread
// both open is counted twice), proportional (each page once) and private (what the process alone holds).
// Goals: the board within 50 MiB of the empty window, its idle CPU 0 % of a core.
//   idle_window_bench [seconds] [software]   (the measured span, 30 when not given; "software": every
//                                             window on Qt Quick's software renderer, to compare)
// KDS_BENCH_STEPS=1 prints the memory after each step of the board's start and its items by kind;
// KDS_BENCH_NO_ORDERS=1 starts the board with an empty store (what the shell alone costs).
#include "engine/orders/kds_order_loads.h"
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

// The process's memory in MiB, from /proc/self/smaps_rollup.
struct Memory
{
    double resident = 0;
    double proportional = 0;
    double priv = 0;
};

Memory memoryNow()
{
    QFile rollup(u"/proc/self/smaps_rollup"_s);
    if (!rollup.open(QIODevice::ReadOnly))
        return {double(kdsbench::residentKb()) / 1024.0, 0, 0};
    Memory memory;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        const double mib = words.at(1).toDouble() / 1024.0;
        if (words.at(0) == "Rss:")
            memory.resident = mib;
        else if (words.at(0) == "Pss:")
            memory.proportional = mib;
        else if (words.at(0) == "Private_Clean:" || words.at(0) == "Private_Dirty:")
            memory.priv += mib;
    }
    return memory;
}

// One window's figures, as the measuring process prints them and the parent reads them back.
struct Idle
{
    Memory memory;
    double cpuPercent = 0;
    int frames = 0;
    QSize size;
};

void report(const Idle &idle)
{
    std::printf("idle %.1f %.1f %.1f %.3f %d %dx%d\n", idle.memory.resident, idle.memory.proportional, idle.memory.priv,
                idle.cpuPercent, idle.frames, idle.size.width(), idle.size.height());
}

// With KDS_BENCH_STEPS set, the resident memory after each step of the start, to find what takes it.
void step(const char *what)
{
    if (qEnvironmentVariableIsSet("KDS_BENCH_STEPS"))
        std::fprintf(stderr, "%-28s %7.1f MiB\n", what, double(kdsbench::residentKb()) / 1024.0);
}

// The most frequent of the counted kinds, most first.
void printMostFrequent(const QHash<QByteArray, int> &counts, qsizetype limit)
{
    QList<std::pair<int, QByteArray>> kinds;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        kinds.append({it.value(), it.key()});
    std::sort(kinds.begin(), kinds.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min(limit, kinds.size()); ++i)
        std::fprintf(stderr, "  %5d %s\n", kinds.at(i).first, kinds.at(i).second.constData());
}

// With KDS_BENCH_STEPS set, the items alive in the window by class, and the most frequent kinds of the hidden
// ones: a board should hold only its page's cards, and little that never shows.
void census(QQuickWindow &window)
{
    if (!qEnvironmentVariableIsSet("KDS_BENCH_STEPS"))
        return;
    QHash<QByteArray, int> hidden;
    QHash<QByteArray, int> classes;
    int all = 0;
    int shown = 0;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        ++all;
        ++classes[QByteArray(item->metaObject()->className())];
        if (item->isVisible())
            ++shown;
        else
            ++hidden[item->objectName().isEmpty() ? QByteArray(item->metaObject()->className())
                                                  : item->objectName().toUtf8()];
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window.contentItem());
    std::fprintf(stderr, "%d items, %d of them visible; by class:\n", all, shown);
    printMostFrequent(classes, 25);
    std::fprintf(stderr, "hidden:\n");
    printMostFrequent(hidden, 10);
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
    census(window);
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
    return {memoryNow(), cpu * 100.0, frames.load(), window.size()};
}

// The board's text in the weights its cards use (regular, demibold, bold), Chinese and Latin.
constexpr const char *kTextWindow = R"(import QtQuick
Window {
    width: 1920; height: 1080; color: "white"
    Column {
        Text { text: "招牌菜 B12 00:15 制作"; font.pixelSize: 16 }
        Text { text: "招牌菜 B12 00:15 制作"; font.pixelSize: 20; font.weight: Font.DemiBold }
        Text { text: "招牌菜 B12 00:15 制作"; font.pixelSize: 18; font.bold: true }
    }
}
)";

int runEmpty(int seconds, bool withText)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(withText ? QByteArray(kTextWindow)
                               : QByteArray("import QtQuick\nWindow { width: 1920; height: 1080; color: \"white\" }\n"),
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    report(measure(*window, seconds, [] {}));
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
    KdsOrderLoads &engine = rig.container.orderLoads();
    engine.markSalesDataUnsynced();
    if (!qEnvironmentVariableIsSet("KDS_BENCH_NO_ORDERS"))
        engine.updateLocalData(decodeSalesUpdate(kdsbench::peakOrders(1, 200, 8, rig.clock.now())));
    step("200 orders merged");
    rig.router->go(u"/kds/normal"_s);
    rig.settle();
    step("board made");
    report(measure(*stage.window(), seconds, [&rig] { rig.clock.advance(1000); }));
    return 0;
}

// Runs this program again for one window on the display and reads its figures.
std::optional<Idle> child(const QString &display, const QString &which, int seconds, bool software)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_OPENGL", "LIBGL_ALWAYS_SOFTWARE",
                             "QT_LOGGING_RULES", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"DISPLAY"_s, display);
    if (software)
        env.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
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
    const QRegularExpressionMatch m =
        QRegularExpression(u"idle (\\S+) (\\S+) (\\S+) (\\S+) (\\d+) (\\d+)x(\\d+)"_s).match(out);
    if (process.exitCode() != 0 || !m.hasMatch())
        return std::nullopt;
    return Idle{{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()},
                m.captured(4).toDouble(),
                m.captured(5).toInt(),
                QSize(m.captured(6).toInt(), m.captured(7).toInt())};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--window") == 0) {
        QGuiApplication app(argc, argv);
        const int seconds = QByteArray(argv[3]).toInt();
        if (qstrcmp(argv[2], "board") == 0)
            return runBoard(seconds);
        return runEmpty(seconds, qstrcmp(argv[2], "text") == 0);
    }
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;
    const bool software = argc > 2 && qstrcmp(argv[2], "software") == 0;
    kdstest::XvfbDisplay display;
    if (!display.start(kScreen.width(), kScreen.height())) {
        std::fprintf(stderr, "no virtual display: %s\n", qPrintable(display.why()));
        return 1;
    }
    const std::optional<Idle> empty = child(display.name(), u"empty"_s, seconds, software);
    const std::optional<Idle> text = child(display.name(), u"text"_s, seconds, software);
    const std::optional<Idle> board = child(display.name(), u"board"_s, seconds, software);
    if (!empty || !text || !board) {
        std::fprintf(stderr, "a measuring process failed\n");
        return 1;
    }
    std::printf("%s renderer, window %dx%d (board %dx%d), MiB\n", software ? "software" : "default",
                empty->size.width(), empty->size.height(), board->size.width(), board->size.height());
    const char *row =
        "%-28s resident %6.1f  proportional %6.1f  private %6.1f   idle CPU %5.2f %%  %4d frames in %d s\n";
    for (const auto &[name, idle] : {std::pair{"empty window", *empty}, std::pair{"empty window, board's fonts", *text},
                                     std::pair{"board, 200 orders", *board}})
        std::printf(row, name, idle.memory.resident, idle.memory.proportional, idle.memory.priv, idle.cpuPercent,
                    idle.frames, seconds);
    const double over = board->memory.resident - text->memory.resident;
    const bool memoryOk = over <= kMemoryGoalMiB && board->size == text->size;
    // Whole percent, as a task manager shows it.
    const bool cpuOk = board->cpuPercent < 0.5;
    std::printf("board over the empty window with its fonts: resident %+.1f, proportional %+.1f, private %+.1f "
                "(goal %.0f resident): %s\n",
                over, board->memory.proportional - text->memory.proportional, board->memory.priv - text->memory.priv,
                kMemoryGoalMiB, memoryOk ? "yes" : "no");
    std::printf("board idle CPU rounds to 0 %%: %s\n", cpuOk ? "yes" : "no");
    std::fflush(stdout);
    return memoryOk && cpuOk ? 0 : 2;
}
