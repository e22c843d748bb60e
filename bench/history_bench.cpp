// The served-dish history after a busy day: 500 orders with 4,000 served dish lines in the display state (half
// of them within the last hour), the history on screen at 1920x1080 (offscreen, software renderer). Measures,
// each until the next rendered frame: (a) the next page, (b) a keystroke in the search field, (c) a range chip.
// Frame budget: 16.7 ms (60 Hz).
//   history_bench [by-dish|by-table|by-order]   (all three groupings when none is given)
#include "engine/orders/kds_order_loads.h"
#include "features/history/kds_history_controller.h"
#include "frame_figures.h"
#include "merrow/log/console.h"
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
using namespace Qt::StringLiterals;

namespace {

// Only medians are held to this limit, so a single slow frame shows up in the printed figures
// without changing the exit code.
constexpr double kFrameBudgetMs = 16.7;

QString stamp(const QDateTime &t)
{
    // The text has whole seconds and no time zone, so a reader has to take it in the same zone as
    // the time passed in.
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// A day of orders of 8 served lines each, served over the day up to now.
Json servedDay(int orders, const QDateTime &now)
{
    // The three arrays are joined through salesId: each order gets one header row, one table row
    // and eight dish lines.
    Json content{{"pos_salesTable", Json::array()}, {"pos_salesh", Json::array()}, {"pos_salesdetail", Json::array()}};
    // With 500 orders, order 500 is served at `now` and order 251 is served 7 * 249 = 1743 s
    // before it. Order 1 is served 3660 s before and order 250 18600 s before, so in the first
    // half a higher number means an earlier time.
    for (int n = 1; n <= orders; ++n) {
        const QString id = u"P%1"_s.arg(n);
        // Tables run from B1 to B60 and repeat: order 59 sits at B60, order 60 at B1 again.
        const QString table = u"B%1"_s.arg(n % 60 + 1);
        // The second half of the orders within the last hour, the first half earlier in the day.
        const QDateTime served = n > orders / 2 ? now.addSecs(-7 * (orders - n)) : now.addSecs(-3600 - 60 * n);
        // itemQty must stay equal to the number of lines the inner loop below adds.
        content["pos_salesh"].push_back(Json{{"id", id},
                                             {"salesNo", id},
                                             {"serialNum", QString::number(n)},
                                             {"mealNo", QString::number(n)},
                                             {"status", "1"},
                                             {"orderType", "N"},
                                             {"createdTime", stamp(served.addSecs(-900))},
                                             {"itemQty", 8}});
        content["pos_salesTable"].push_back(Json{{"id", u"PT%1"_s.arg(n)},
                                                 {"salesId", id},
                                                 {"tableId", table},
                                                 {"tableName", table},
                                                 {"status", 1},
                                                 {"createdTime", stamp(served.addSecs(-900))}});
        for (int i = 0; i < 8; ++i) {
            const int seq = n * 100 + i;
            content["pos_salesdetail"].push_back(Json{{"id", u"PD%1"_s.arg(seq)},
                                                      {"salesId", id},
                                                      {"spuId", u"K%1"_s.arg(seq % 40)},
                                                      {"cateId", u"C%1"_s.arg(seq % 6)},
                                                      {"itemName", u"招牌菜%1"_s.arg(seq % 40)},
                                                      {"itemCode", u"ZP%1"_s.arg(seq % 40)},
                                                      {"salesQty", 1.0},
                                                      {"returnQty", 0.0},
                                                      {"crossoutNum", 1.0},
                                                      {"productionNum", 0.0},
                                                      {"tableName", table},
                                                      {"mealNo", QString::number(n)},
                                                      {"createdTime", stamp(served.addSecs(-900))},
                                                      {"lastUpdateTime", stamp(served)},
                                                      {"isDelete", 0},
                                                      {"status", "1"},
                                                      {"itemType", "N"},
                                                      {"orderType", "N"}});
        }
    }
    return content;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QGuiApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to be set before the first QQuickWindow is created, as the scene graph's backend is
    // fixed from then on.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // Log lines are dropped, so that writing them does not count in the measured times or mix with
    // the results.
    merrow::setConsoleSink([](const QString &) {});

    QList<std::pair<QString, DisplayItemMode>> groupings = {{u"by-dish"_s, DisplayItemMode::byDish},
                                                            {u"by-table"_s, DisplayItemMode::byTable},
                                                            {u"by-order"_s, DisplayItemMode::byOrder}};
    if (app.arguments().size() > 1) {
        const QString only = app.arguments().at(1);
        groupings.removeIf([&](const auto &g) { return g.first != only; });
    }
    // The first run is split off, which leaves 29 values; the median is then the sorted value at
    // index 14, with 14 on either side.
    constexpr int runs = 30;
    bool within = true;
    for (const auto &[name, grouping] : groupings) {
        // Each grouping gets its own rig and stage, so its first frames are not helped by state
        // left from the one before. The stage is built on the rig and, declared after it, is
        // destroyed first.
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        if (!stage.error().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(stage.error()));
            return 1;
        }
        // The whole state is copied, changed and set back, which keeps the other settings as the
        // rig made them.
        KdsConfig config = rig.config->state();
        config.sysModelType = SysModelType::kds;
        config.sysModelKey = u"KDS"_s;
        rig.config->setState(config);
        rig.setAuthenticated(true);
        rig.setConnected(true);
        KdsOrderLoads &engine = rig.container.orderLoads();
        engine.updateLocalData(decodeSalesUpdate(servedDay(500, rig.clock.now())));
        rig.router->go(u"/kds/history-out"_s);
        // The controller belongs to the page that is current, so the route must be entered before
        // this.
        auto *history = qobject_cast<KdsHistoryController *>(rig.router->current()->controller());
        history->chooseGrouping(int(grouping));
        history->chooseRange(3); // the last hour
        stage.window()->show();
        // Draws the page once outside the timed series, so building the window is not charged to
        // the first run.
        stage.grab();
        const int lines = int(rig.state.state().salesDetailList.size());

        QElapsedTimer timer;
        QList<double> paging, typing, ranges;
        for (int i = 0; i < runs; ++i) {
            timer.restart();
            // When there is no further page the run chooses the range again instead, and its time
            // goes into the same series.
            if (history->canNext())
                history->nextPage();
            else
                history->chooseRange(3);
            stage.grab();
            paging.append(double(timer.nsecsElapsed()) / 1e6);
        }
        const QStringList keys{u"招"_s, u"招牌"_s, u"招牌菜"_s, u"招牌菜1"_s, u"zp1"_s, u""_s};
        for (int i = 0; i < runs; ++i) {
            timer.restart();
            history->setKeyword(keys.at(i % keys.size()));
            stage.grab();
            typing.append(double(timer.nsecsElapsed()) / 1e6);
        }
        for (int i = 0; i < runs; ++i) {
            timer.restart();
            // Even runs choose 3 and odd runs 4, so from the second run on each one changes the
            // range.
            history->chooseRange(i % 2 ? 4 : 3);
            stage.grab();
            ranges.append(double(timer.nsecsElapsed()) / 1e6);
        }
        // The controller's share of a range change: rows, filters and cards recomputed, nothing drawn.
        QList<double> computing;
        for (int i = 0; i < runs; ++i) {
            timer.restart();
            history->chooseRange(i % 2 ? 4 : 3);
            computing.append(double(timer.nsecsElapsed()) / 1e6);
            // The frame is still drawn, but after the time is taken, so that its work does not
            // spill into the next run.
            stage.grab();
        }
        const Figures p = figuresOf(paging);
        const Figures t = figuresOf(typing);
        const Figures r = figuresOf(ranges);
        const Figures c = figuresOf(computing);
        // One median over budget in one grouping keeps the result false to the end. The
        // controller's share is left out because the range series already contains that work.
        within = within && p.median <= kFrameBudgetMs && t.median <= kFrameBudgetMs && r.median <= kFrameBudgetMs;
        std::printf("%s: %d lines in the state\n", qPrintable(name), lines);
        const char *row = "%s first %7.3f ms  then median %7.3f ms  worst %7.3f ms\n";
        std::printf(row, "  (a) next page to rendered frame  ", p.first, p.median, p.worst);
        std::printf(row, "  (b) keystroke to rendered frame  ", t.first, t.median, t.worst);
        std::printf(row, "  (c) range chip to rendered frame ", r.first, r.median, r.worst);
        std::printf(row, "      of it the controller alone   ", c.first, c.median, c.worst);
        // Shows each grouping's figures as soon as they are ready, even when the output goes to a
        // pipe.
        std::fflush(stdout);
    }
    std::printf("median within the %.1f ms frame budget: %s\n", kFrameBudgetMs, within ? "yes" : "no");
    // Exit code 2 means a missed budget, as distinct from 1 for a stage that could not be set up.
    return within ? 0 : 2;
}
