// The normal board at a store's peak: 200 open orders with 1,600 dish lines in the display state, the
// board on screen at 1920x1080 (offscreen, software renderer). Measures (a) from one pushed frame (a new
// order of 8 lines) to the next rendered frame of the board, (b) the frame of the 10 s refresh (the
// recompute and the rendered frame), and (c) the resident memory of the running display with that store.
//   board_bench [by-dish|by-table|by-order]   (all three views when none is given)
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "features/board/kds_normal_board_controller.h"
#include "frame_figures.h"
#include "merrow/log/console.h"
#include "peak_orders.h"
#include "shell_fakes/shell_stage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <cstdio>

using namespace kds;
using kdsbench::Figures;
using kdsbench::figuresOf;
using kdsbench::peakOrders;
using kdsbench::residentKb;
using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    merrow::setConsoleSink([](const QString &) {}); // the log lines are not what is measured

    QList<std::pair<QString, DisplayItemMode>> views = {{u"by-dish"_s, DisplayItemMode::byDish},
                                                        {u"by-table"_s, DisplayItemMode::byTable},
                                                        {u"by-order"_s, DisplayItemMode::byOrder}};
    if (app.arguments().size() > 1) {
        const QString only = app.arguments().at(1);
        views.removeIf([&](const auto &v) { return v.first != only; });
    }
    constexpr int runs = 40;
    for (const auto &[name, view] : views) {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        if (!stage.error().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(stage.error()));
            return 1;
        }
        KdsConfig config = rig.config->state();
        config.sysModelType = SysModelType::kds;
        config.sysModelKey = u"KDS"_s;
        rig.config->setState(config);
        rig.setAuthenticated(true);
        rig.setConnected(true);
        KdsOrderLoads &loads = rig.container.orderLoads();
        KdsOrderDisplay &display = rig.container.orderDisplay();
        loads.markSalesDataUnsynced();
        loads.updateLocalData(decodeSalesUpdate(peakOrders(1, 200, 8, rig.clock.now())));
        rig.state.updateShowItemMode(view);
        rig.router->go(u"/kds/normal"_s);
        stage.window()->show();
        stage.grab();
        const int lines = int(rig.state.state().salesDetailList.size());

        // (a) A push of one new order, merged, recomputed and published, until the board's next frame.
        QList<double> push;
        QElapsedTimer timer;
        for (int i = 0; i < runs; ++i) {
            const Json content = peakOrders(1000 + i, 1000 + i, 8, rig.clock.now());
            timer.restart();
            // Read as the link reads a push, then merged: the reading was the merge's own before.
            loads.updateLocalData(decodeSalesUpdate(content));
            stage.grab();
            push.append(double(timer.nsecsElapsed()) / 1e6);
        }
        // (b) The 10 s refresh: within a minute (nothing changed) and across a minute (every wait text
        // and level recomputed), each until the board's next frame.
        QList<double> steady;
        QList<double> minute;
        for (int i = 0; i < runs; ++i) {
            rig.clock.advance(10'000);
            timer.restart();
            display.getShowData({.source = u"TIMER"_s});
            stage.grab();
            steady.append(double(timer.nsecsElapsed()) / 1e6);
            rig.clock.advance(60'000);
            timer.restart();
            display.getShowData({.source = u"TIMER"_s});
            stage.grab();
            minute.append(double(timer.nsecsElapsed()) / 1e6);
        }
        // Every frame in order, to tell a lone spike (the script engine's collector) from a slow kind of frame.
        if (qEnvironmentVariableIsSet("KDS_BENCH_SERIES")) {
            for (const QList<double> *series : {&push, &steady, &minute}) {
                for (double v : *series)
                    std::printf("%.1f ", v);
                std::printf("\n");
            }
        }
        const Figures p = figuresOf(push);
        const Figures s = figuresOf(steady);
        const Figures m = figuresOf(minute);
        std::printf("%s: %d lines in the state\n", qPrintable(name), lines);
        const char *row = "%s first %7.3f ms  then median %7.3f ms  worst %7.3f ms\n";
        std::printf(row, "  (a) push to rendered frame       ", p.first, p.median, p.worst);
        std::printf(row, "  (b) refresh frame, same minute   ", s.first, s.median, s.worst);
        std::printf(row, "      refresh frame, minute changed", m.first, m.median, m.worst);
        std::printf("  (c) resident memory                   %lld MB\n", residentKb() / 1024);
        std::fflush(stdout);
    }
    return 0;
}
