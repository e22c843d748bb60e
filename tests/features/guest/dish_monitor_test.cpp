// The dish monitor: its rows from the engine (sorted by minutes, levelled, tinted), the texts of a row,
// the heading, the single load, the fake restaurant's monitor data, and the page offscreen.
#include "core/l10n/kds_texts.h"
#include "engine/orders/engine_rig.h"
#include "features/ksm/ksm_dish_monitor_controller.h"
#include "orders_turn.h"
#include "pickup_stage.h"
#include "test_registry.h"

#include <QTest>

Q_DECLARE_METATYPE(kds::SalesDetail)

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The dish monitor over the order engine and the display state, as its route builds it.
struct MonitorRig
{
    EngineRig engine;
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    std::unique_ptr<KsmDishMonitorController> monitor;

    void open()
    {
        monitor = std::make_unique<KsmDishMonitorController>(*engine.config, engine.ksm, texts, *engine.display,
                                                             *engine.loads, nullptr);
    }

    // The display in the dish monitor's mode, linked to the fake cashier.
    bool connectAsMonitor()
    {
        engine.configure([](KdsConfig &c) {
            c.sysModelType = SysModelType::ksm;
            c.sysModelKey = u"KSM"_s;
        });
        return engine.connectLink();
    }

    // A dish line that has waited this long.
    SalesDetail waited(const QString &id, int minutes, double qty = 1)
    {
        SalesDetail d = dish(id, u"O"_s + id, qty);
        d.createdTime = engine.clock.now().addSecs(-60 * minutes).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        return d;
    }

    QStringList column(QString KsmMonitorRow::*field) const
    {
        QStringList out;
        for (const KsmMonitorRow &r : monitor->rows())
            out.append(r.*field);
        return out;
    }
};

} // namespace

class DishMonitorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows come from the engine once the screen has started, longest wait first, with the state,
    // the colour of the minutes and the row's tint by level (D 15, S 10, T 5).
    void rows_sortedByMinutes_levelledAndTinted()
    {
        MonitorRig rig;
        kdstest::inOrdersTurn(rig.engine.state, [&] {
            rig.engine.state.updateSalesDetailList(
                toLines({rig.waited(u"a"_s, 3), rig.waited(u"b"_s, 40), rig.waited(u"c"_s, 16), rig.waited(u"d"_s, 27),
                         rig.waited(u"e"_s, 15)}));
        });
        rig.open();
        QVERIFY(rig.monitor->empty()); // nothing computed before the first frame
        rig.monitor->start();
        QCOMPARE(rig.column(&KsmMonitorRow::key).size(), 5);
        QCOMPARE(rig.column(&KsmMonitorRow::minutes), (QStringList{u"40"_s, u"27"_s, u"16"_s, u"15"_s, u"3"_s}));
        QCOMPARE(rig.column(&KsmMonitorRow::state),
                 (QStringList{u"超时"_s, u"超时"_s, u"超时"_s, u"正常"_s, u"正常"_s}));
        const QList<KsmMonitorRow> &rows = rig.monitor->rows();
        QCOMPARE(rows[0].tint, KsmDishMonitorController::tintOf(4));
        QCOMPARE(rows[1].tint, KsmDishMonitorController::tintOf(3));
        QCOMPARE(rows[2].tint, KsmDishMonitorController::tintOf(1));
        QCOMPARE(rows[3].tint.alpha(), 0);
        QVERIFY(rows[0].overdue && rows[2].overdue && !rows[3].overdue);

        // The table follows the monitor's state, without a timer of its own.
        rig.engine.ksm.updateKdhList({});
        QVERIFY(rig.monitor->empty());
        rig.engine.clock.advance(10 * 60'000);
        QVERIFY(rig.monitor->empty());
    }

    // Every level of 1 or more is tinted, more strongly as it rises; level 0 is not.
    void tints_byLevel()
    {
        QCOMPARE(KsmDishMonitorController::tintOf(0).alpha(), 0);
        QCOMPARE(KsmDishMonitorController::tintOf(1), QColor::fromRgba(0xFFFFEEDE));
        QCOMPARE(KsmDishMonitorController::tintOf(2), QColor::fromRgba(0xFFFFE3E3));
        for (const qint64 level : {3, 4})
            QCOMPARE(KsmDishMonitorController::tintOf(level), QColor::fromRgba(0xFFFFCDD2));
        // Redder as the level rises: less green in each step.
        QVERIFY(KsmDishMonitorController::tintOf(2).green() < KsmDishMonitorController::tintOf(1).green());
        QVERIFY(KsmDishMonitorController::tintOf(3).green() < KsmDishMonitorController::tintOf(2).green());
    }

    void rowTexts_data()
    {
        QTest::addColumn<SalesDetail>("line");
        QTest::addColumn<QStringList>("texts"); // table, dish, quantity, unit, device, rush, state, minutes
        QTest::addColumn<bool>("overdue");
        const auto line = [](std::function<void(SalesDetail &)> edit) {
            SalesDetail d;
            d.itemName = u"宫保鸡丁"_s;
            d.outNum = 2;
            d.outMinutes = 7;
            edit(d);
            return d;
        };
        QTest::newRow("whole quantity, no rush") << line([](SalesDetail &d) { d.outNum = 3.0; })
                                                 << QStringList{"", "宫保鸡丁", "3", "", "", "", "正常", "7"} << false;
        QTest::newRow("fraction, rush 2, level 3") << line([](SalesDetail &d) {
            d.outNum = 1.5;
            d.urgeCount = 2;
            d.outTimeFlag = 3;
            d.tableName = u"A01"_s;
            d.unitName = u"份"_s;
            d.ktPrinterName = u"热菜档口"_s;
        }) << QStringList{"A01", "宫保鸡丁", "1.5", "份", "热菜档口", "2", "超时", "7"}
                                                   << true;
        QTest::newRow("shown table wins, rush 0") << line([](SalesDetail &d) {
            d.showTableName = u"外带"_s;
            d.tableName = u"A01"_s;
            d.urgeCount = 0;
            d.outTimeFlag = 1;
        }) << QStringList{"外带", "宫保鸡丁", "2", "", "", "", "超时", "7"}
                                                  << true;
        QTest::newRow("nothing named") << line([](SalesDetail &d) { d.itemName.reset(); })
                                       << QStringList{"", "", "2", "", "", "", "正常", "7"} << false;
    }
    void rowTexts()
    {
        QFETCH(SalesDetail, line);
        QFETCH(QStringList, texts);
        QFETCH(bool, overdue);
        const KsmMonitorRow r = KsmDishMonitorController::rowOf(line);
        QCOMPARE((QStringList{r.table, r.dish, r.quantity, r.unit, r.device, r.rush, r.state, r.minutes}), texts);
        QCOMPARE(r.overdue, overdue);
    }

    void quantityText_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("3.0") << 3.0 << u"3"_s;
        QTest::newRow("1.5") << 1.5 << u"1.5"_s;
        QTest::newRow("0.25") << 0.25 << u"0.25"_s;
        QTest::newRow("12") << 12.0 << u"12"_s;
    }
    void quantityText()
    {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(KsmDishMonitorController::quantityText(quantity), text);
    }

    void headingTitleAndEmptyText()
    {
        MonitorRig rig;
        rig.open();
        QCOMPARE(rig.monitor->title(), u"出品监控大屏"_s);
        QCOMPARE(rig.monitor->emptyText(), u"暂无出品监控数据"_s);
        QCOMPARE(rig.monitor->heading(), u"厨房管理 · 出品监控大屏（含等待时长）"_s);
        rig.engine.configure([](KdsConfig &c) { c.ksmIsShowTimeTitle = u"0"_s; });
        QCOMPARE(rig.monitor->heading(), u"厨房管理 · 出品监控大屏"_s);
        QStringList headers;
        for (const QVariant &h : KsmDishMonitorController::headers())
            headers.append(h.toMap().value(u"title"_s).toString());
        QCOMPARE(headers,
                 (QStringList{u"桌台"_s, u"菜品"_s, u"数量"_s, u"单位"_s, u"出餐口"_s, u"催菜"_s, u"状态"_s,
                              u"下单时间"_s, u"等待"_s}));
    }

    // A dish monitor logged in to the fake restaurant gets dish lines of every age; the waits grow with time.
    void fakeRestaurant_monitorData_levelsRise()
    {
        MonitorRig rig;
        QVERIFY(rig.connectAsMonitor());
        QVERIFY(kdstest::awaitTask(rig.engine.loads->loadSalesData()));
        rig.open();
        rig.monitor->start();
        const QList<KsmMonitorRow> first = rig.monitor->rows();
        QCOMPARE(first.size(), 12);
        QCOMPARE(first.front().minutes, u"38"_s);
        QCOMPARE(first.back().minutes, u"1"_s);
        QStringList tints;
        for (const KsmMonitorRow &r : first)
            if (!tints.contains(r.tint.name(QColor::HexArgb)))
                tints.append(r.tint.name(QColor::HexArgb));
        QVERIFY2(tints.size() >= 3, qPrintable(tints.join(u' '))); // none, level 1 and levels 3-4 at least

        rig.engine.clock.advance(10 * 60'000);
        rig.monitor->start();
        QCOMPARE(rig.monitor->rows().back().minutes, u"11"_s);
        QCOMPARE(rig.monitor->rows().back().state, u"正常"_s);
        QCOMPARE(rig.monitor->rows()[8].minutes, u"16"_s); // was 6: now past D
        QCOMPARE(rig.monitor->rows()[8].state, u"超时"_s);
    }

    // In the monitor's own mode the login loads the sales (not only the master data), the cashier's sales
    // pushes reach the rows, and the screen's start loads again: the monitor has orders to show, silently.
    void ownMode_loginPushesAndStart_fillTheRows()
    {
        MonitorRig rig;
        QVERIFY(rig.connectAsMonitor());
        kdstest::awaitTask(rig.engine.loads->loginLoadData(), 5000);
        QCOMPARE(rig.engine.ksm.state().kdhList.size(), 12);
        QVERIFY(!rig.engine.s().comSpuList.isEmpty()); // the master data still came first

        rig.open();
        QCOMPARE(rig.monitor->rows().size(), 12);
        const qsizetype before = rig.engine.s().salesDetailList.size();
        rig.engine.cashier.pushSalesUpdate(rig.engine.restaurant.newOrder(), u"MobileKds"_s);
        QVERIFY(QTest::qWaitFor([&] { return rig.engine.s().salesDetailList.size() > before; }, 5000));
        const qsizetype added = rig.engine.s().salesDetailList.size() - before;
        QCOMPARE(rig.monitor->rows().size(), 12 + added);
        QCOMPARE(rig.monitor->rows().back().minutes, u"0"_s); // the new dishes wait least

        // The screen's own load after its first frame asks the cashier again; the rows are then what it
        // answers (the fake's monitor orders), five minutes older.
        rig.engine.clock.advance(5 * 60'000);
        const qsizetype loads = rig.engine.cashier.requests(u"LOADDATA"_s).size();
        rig.monitor->start();
        QVERIFY(QTest::qWaitFor([&] { return rig.engine.cashier.requests(u"LOADDATA"_s).size() > loads; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return !rig.engine.s().isRefreshing; }, 5000));
        rig.engine.settle();
        QCOMPARE(rig.monitor->rows().size(), 12);
        QCOMPARE(rig.monitor->rows().front().minutes, u"43"_s);
        QCOMPARE(rig.monitor->rows().back().minutes, u"6"_s);
        QVERIFY(rig.engine.audio.calls().isEmpty());
        QVERIFY(rig.engine.detachedErrors.isEmpty());
    }

    void page_rendersWithRows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1080x1920") << QSize(1080, 1920);
    }
    void page_rendersWithRows()
    {
        QFETCH(QSize, size);
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        ShellRig rig;
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        showDishMonitor(rig);
        stage.grab();
        QTRY_COMPARE(stage.find(u"monitorRow"_s).size(), 12);
        QCOMPARE(stage.visibleTexts(u"monitorHeading"_s), QStringList{u"厨房管理 · 出品监控大屏（含等待时长）"_s});
        QCOMPARE(stage.visibleTexts(u"monitorHeader"_s).size(), 9);
        QCOMPARE(stage.visibleTexts(u"monitorMinutes"_s).first(), u"38"_s);
        QVERIFY(stage.visibleTexts(u"monitorEmpty"_s).isEmpty());
        QVERIFY(saveScreenshot(stage, u"dish_monitor"_s, size));
        QVERIFY(rig.uncaught.isEmpty());
    }

    void page_empty_showsTheEmptyText()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        ShellRig rig;
        ShellStage stage(rig, QSize(1280, 720));
        rig.setMode(SysModelType::ksm, u"KSM"_s);
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/dish-monitor"_s);
        stage.grab();
        QTRY_COMPARE(stage.visibleTexts(u"monitorEmpty"_s), QStringList{u"暂无出品监控数据"_s});
        QVERIFY(saveScreenshot(stage, u"dish_monitor_empty"_s, QSize(1280, 720)));
    }
};

KDS_TEST_CLASS(DishMonitorTest)
#include "dish_monitor_test.moc"
