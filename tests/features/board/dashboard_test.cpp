// The dashboard: the settings rows, the counts over everything the display holds, who is logged in, the
// refresh through the engine and the reset of the configuration, asked first.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "engine/orders/engine_rig.h"
#include "features/dashboard/kds_dashboard_controller.h"
#include "log_capture.h"
#include "orders_turn.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Returns the value of the first row with this label. An absent row gives "<missing>" rather than
// an empty text, so a failed comparison tells a lost row from an empty value.
QString rowValue(const QVariantList &rows, const QString &label)
{
    for (const QVariant &row : rows) {
        if (row.toMap().value(u"label"_s).toString() == label)
            return row.toMap().value(u"value"_s).toString();
    }
    return u"<missing>"_s;
}

// Keyed by label, so comparing two maps checks that no tile is missing or extra but not their
// order. Two tiles with one label would collapse into the later one.
QMap<QString, int> tileCounts(const KdsDashboardController &dashboard)
{
    QMap<QString, int> counts;
    for (const QVariant &tile : dashboard.tiles())
        counts.insert(tile.toMap().value(u"label"_s).toString(), tile.toMap().value(u"count"_s).toInt());
    return counts;
}

// The quantities decide the state of a line: what is owed is sold minus returned minus out. A
// quantity in making is still owed.
SalesDetail dashLine(const QString &id, const QString &order, double sold, double returned, double out,
                     double making = 0)
{
    SalesDetail d;
    d.id = id;
    d.salesId = order;
    d.salesQty = sold;
    d.returnQty = returned;
    d.crossoutNum = out;
    d.productionNum = making;
    return d;
}

Shared<Salesh> dashOrder(const QString &id, const QString &salesType)
{
    Salesh o;
    o.id = id;
    o.salesType = salesType;
    return Shared<Salesh>(o);
}

// MAXTIME in the stored settings text, nothing when no text is stored.
std::optional<qint64> storedMaxtime(const merrow::MemoryPreferencesStore &prefs)
{
    const std::optional<QString> text = prefs.getString(u"kds_config"_s);
    if (!text)
        return std::nullopt;
    // -1 marks a stored text without MAXTIME, so it is not confused with a real 0 or with no text
    // at all.
    return Json::parse(text->toStdString()).value("MAXTIME", qint64(-1));
}

// The order of the members matters. They are built from top to bottom, and dialogs uses the
// engine's clock while the dashboard uses everything above it; destruction runs the other way, so
// the dashboard goes first. The error callback captures this, so a rig must stay where it was
// built and not be copied or moved.
struct DashboardRig
{
    EngineRig engine{2};
    DialogService dialogs{engine.clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    // Gets one entry for each exception handed to the error sink; tests that expect none check
    // that it is empty.
    QStringList errors;
    KdsDashboardController dashboard{
        dialogs,        texts,        [this](std::exception_ptr) { errors.append(u"x"_s); },
        *engine.config, engine.state, *engine.loads};
};

} // namespace

class DashboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemRows()
    {
        DashboardRig rig;
        rig.engine.configure([](KdsConfig &c) {
            // Three rows of four columns must show as 12 per page, a value that is computed and
            // not a setting of its own.
            c.orderRowsNum = 3;
            c.orderCloumnsNum = 4;
            // 0 must still be shown, as 0分钟, and not left out.
            c.maxtime = 0;
            c.priority = PriorityMode::mealNo;
            c.dyCpdL = false;
            c.outModelType = OutModelType::split;
        });
        const QVariantList rows = rig.dashboard.systemRows();
        // The labels are collected in sequence because rowValue finds a row wherever it stands and
        // would not notice a changed order.
        QStringList labels;
        for (const QVariant &row : rows)
            labels.append(row.toMap().value(u"label"_s).toString());
        QCOMPARE(labels,
                 (QStringList{u"系统模式"_s, u"出品模式"_s, u"显示模式"_s, u"优先级"_s, u"行数"_s, u"列数"_s,
                              u"每页数量"_s, u"超时时间"_s, u"出品打印"_s, u"标签打印"_s}));
        QCOMPARE(rowValue(rows, u"系统模式"_s), toCode(SysModelType::kds));
        QCOMPARE(rowValue(rows, u"出品模式"_s), u"S"_s);
        QCOMPARE(rowValue(rows, u"显示模式"_s), u"分串"_s);
        QCOMPARE(rowValue(rows, u"优先级"_s), u"牌号优先"_s);
        QCOMPARE(rowValue(rows, u"每页数量"_s), u"12"_s);
        QCOMPARE(rowValue(rows, u"超时时间"_s), u"0分钟"_s);
        QCOMPARE(rowValue(rows, u"出品打印"_s), u"开启"_s);
        QCOMPARE(rowValue(rows, u"标签打印"_s), u"关闭"_s);
        QCOMPARE(rig.dashboard.headings(), (QStringList{u"系统信息"_s, u"订单统计"_s, u"设备状态"_s, u"快捷操作"_s}));
    }

    // Counted over every line, order and table held; a returned part counts as not to be served.
    void counts()
    {
        DashboardRig rig;
        QCOMPARE(KdsDashboardCounts::of(rig.engine.s()), KdsDashboardCounts{});
        // With nothing held every tile is still there and shows 0; a tile left out would make the
        // maps differ.
        QMap<QString, int> zero{{u"待出品"_s, 0}, {u"已出品"_s, 0},   {u"订单数"_s, 0},
                                {u"桌台数"_s, 0}, {u"外卖新单"_s, 0}, {u"堂食新单"_s, 0}};
        QCOMPARE(tileCounts(rig.dashboard), zero);

        // L1 owes 2 - 1 - 1 = 0 and is served; L2 owes 2 - 0 - 1 = 1 and is pending. L5 is in
        // making but not out, so it is pending as well.
        kdstest::inOrdersTurn(rig.engine.state, [&] {
            rig.engine.state.updateSalesDetailList(toLines({
                dashLine(u"L1"_s, u"O1"_s, 2, 1, 1), // served: the returned one is not owed
                dashLine(u"L2"_s, u"O1"_s, 2, 0, 1), // pending
                dashLine(u"L3"_s, u"O2"_s, 1, 0, 0), // pending, order O2 not started
                dashLine(u"L4"_s, u"O3"_s, 3, 0, 0), // pending, order O3 not started
                dashLine(u"L5"_s, u"O4"_s, 1, 0, 0, 1), // pending, in making
                dashLine(u"L6"_s, u"O5"_s, 1, 0, 0), // pending, packed order not started
            }));
        });
        // Puts a meal box line into O5. O3 and O5 are both of type N and not started, so this line
        // is all that sets them apart; without it one tile would count both or neither.
        SalesDetail packed = dashLine(u"L7"_s, u"O5"_s, 1, 0, 0);
        packed.isNeedMealBox = u"2"_s;
        // The update takes a whole list, so the six lines held are copied and the new one is added
        // at the end.
        QList<KdsLine> lines = rig.engine.s().salesDetailList;
        lines.append(KdsLine(packed));
        kdstest::inOrdersTurn(rig.engine.state, [&] { rig.engine.state.updateSalesDetailList(lines); });
        kdstest::inOrdersTurn(rig.engine.state, [&] {
            rig.engine.state.updateSaleshList({dashOrder(u"O1"_s, u"N"_s), dashOrder(u"O2"_s, u"T"_s),
                                               dashOrder(u"O3"_s, u"N"_s), dashOrder(u"O4"_s, u"O"_s),
                                               dashOrder(u"O5"_s, u"N"_s)});
        });
        SalesTable table;
        table.id = u"ST1"_s;
        kdstest::inOrdersTurn(rig.engine.state, [&] {
            // The same table goes in twice with one id and counts as 2: the tile counts entries,
            // not distinct tables.
            rig.engine.state.updateSalesTableList({Shared<SalesTable>(table), Shared<SalesTable>(table)});
        });

        // Pending are L2 to L7, six lines, and served is L1 alone. O1 has parts out and O4 one in
        // making, so neither is a new order.
        const QMap<QString, int> expected{{u"待出品"_s, 6}, {u"已出品"_s, 1},   {u"订单数"_s, 5},
                                          {u"桌台数"_s, 2}, {u"外卖新单"_s, 1}, {u"堂食新单"_s, 1}};
        QCOMPARE(tileCounts(rig.dashboard), expected);
    }

    void deviceRows()
    {
        DashboardRig rig;
        // Nobody logged in reads differently in the two rows: 未登录 for the staff, a dash for the
        // cashier.
        QCOMPARE(rowValue(rig.dashboard.deviceRows(), u"当前员工"_s), u"未登录"_s);
        QCOMPARE(rowValue(rig.dashboard.deviceRows(), u"收银员"_s), u"-"_s);
        QCOMPARE(rowValue(rig.dashboard.deviceRows(), u"打印机"_s), u"0"_s);
        rig.engine.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
        rig.engine.state.updateCashier(Staff{u"E2"_s, u"2001"_s, u"李收银"_s});
        StorePrinter printer;
        // Three identical default printers count as 3; nothing about them is compared.
        rig.engine.state.updatePosPrinterList({printer, printer, printer});
        QCOMPARE(rowValue(rig.dashboard.deviceRows(), u"当前员工"_s), u"张师傅"_s);
        QCOMPARE(rowValue(rig.dashboard.deviceRows(), u"收银员"_s), u"李收银"_s);
        QCOMPARE(rowValue(rig.dashboard.deviceRows(), u"打印机"_s), u"3"_s);
    }

    // The page follows its holders.
    void followsChanges()
    {
        DashboardRig rig;
        // The spy is attached once the rig is complete, so signals sent while building it are not
        // counted.
        QSignalSpy changed(&rig.dashboard, &KdsDashboardController::changed);
        rig.engine.configure([](KdsConfig &c) { c.maxtime = 15; });
        kdstest::inOrdersTurn(rig.engine.state, [&] {
            rig.engine.state.updateSalesDetailList(toLines({dashLine(u"L1"_s, u"O1"_s, 1, 0, 0)}));
        });
        rig.engine.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
        // One signal each for the settings, the lines and the staff. The comparison is exact, so a
        // change that is announced twice fails as well as one that is missed.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(rowValue(rig.dashboard.systemRows(), u"超时时间"_s), u"15分钟"_s);
    }

    // "刷新数据" reloads the orders from the cashier PC through the engine.
    void refresh_loadsTheOrders()
    {
        DashboardRig rig;
        QVERIFY(rig.engine.listening);
        QVERIFY(rig.engine.connectLink());
        rig.engine.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
        // Connecting may already have asked for data, so the requests so far are counted and only
        // a further one proves the refresh.
        const qsizetype before = rig.engine.cashier.requests(u"LOADDATA"_s).size();
        rig.dashboard.refresh();
        // The answer arrives through the event loop, so the checks poll: first for the request,
        // then for the orders, then for the end of the refresh. Only then can the error list be
        // judged.
        QTRY_VERIFY(rig.engine.cashier.requests(u"LOADDATA"_s).size() > before);
        QTRY_COMPARE(rig.engine.s().saleshList.size(), 2);
        QTRY_VERIFY(!rig.engine.s().isRefreshing);
        QCOMPARE(tileCounts(rig.dashboard).value(u"订单数"_s), 2);
        QVERIFY(rig.errors.isEmpty());
    }

    // "重置配置" asks first: declining (or tapping outside) keeps every setting and the stored copy;
    // confirming returns to the defaults and removes the stored copy.
    void reset_data()
    {
        QTest::addColumn<QString>("answer"); // button text, or "" to tap outside
        QTest::addColumn<bool>("resets");
        QTest::newRow("declined") << u"取消"_s << false;
        QTest::newRow("dismissed") << u""_s << false;
        QTest::newRow("confirmed") << u"重置"_s << true;
    }
    void reset()
    {
        QFETCH(QString, answer);
        QFETCH(bool, resets);
        DashboardRig rig;
        // The edit finishes later, so its result is awaited below before the stored text is read.
        // Two settings are changed so that the declined rows can check more than MAXTIME.
        merrow::OneShot<KdsConfigResult> saved = kdstest::shot(rig.engine.config->edit([](KdsConfig &c) {
            c.maxtime = 25;
            c.orderRowsNum = 2;
        }));
        QTRY_VERIFY(saved.isCompleted());
        QVERIFY(saved.value().ok());
        // The complete text is kept, so after a refusal any difference in the stored copy shows,
        // not just one in MAXTIME.
        const std::optional<QString> storedBefore = rig.engine.configStore.preferences.getString(u"kds_config"_s);
        QCOMPARE(storedMaxtime(rig.engine.configStore.preferences), qint64(25));

        // Stays pending until the dialog is answered or dismissed. The dialog itself must be open
        // as soon as the call returns, since the next check does not wait for it.
        merrow::OneShot<bool> done = kdstest::shot(rig.dashboard.confirmAndReset());
        QVERIFY(rig.dialogs.current());
        QCOMPARE(rig.dialogs.current()->title(), u"重置配置"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"取消"_s, u"重置"_s}));
        QCOMPARE(rig.engine.config->state().maxtime, 25); // nothing changes while it asks
        // An empty answer stands for a tap outside. Otherwise the button is found by its text, so
        // 重置 becomes index 1.
        if (answer.isEmpty())
            rig.dialogs.current()->dismiss();
        else
            rig.dialogs.current()->answer(int(rig.dialogs.current()->buttonTexts().indexOf(answer)));
        QTRY_VERIFY(done.isCompleted());

        if (resets) {
            // 0 is the default that the reset brings back, in the settings and on the page alike.
            QCOMPARE(rig.engine.config->state().maxtime, 0);
            QCOMPARE(rowValue(rig.dashboard.systemRows(), u"超时时间"_s), u"0分钟"_s);
            // Accepts a removed copy, which value_or turns into 0, as well as a copy written anew
            // with another MAXTIME; only the old 25 fails.
            QVERIFY(storedMaxtime(rig.engine.configStore.preferences).value_or(0) != 25);
        } else {
            QCOMPARE(rig.engine.config->state().maxtime, 25);
            QCOMPARE(rig.engine.config->state().orderRowsNum, 2);
            QCOMPARE(rig.engine.configStore.preferences.getString(u"kds_config"_s), storedBefore);
        }
        QVERIFY(rig.errors.isEmpty());
    }

    // A reset the store refuses to write: the red notice in the dashboard's words with the store's reason, and
    // the store's error in the log; nothing goes to the error sink.
    void reset_refusedWrite_isShownAndLogged()
    {
        // Installed before the rig is built, so nothing logged from then on is missed.
        auto logs = kdstest::LogCapture::install();
        DashboardRig rig;
        merrow::OneShot<KdsConfigResult> saved =
            kdstest::shot(rig.engine.config->edit([](KdsConfig &c) { c.maxtime = 25; }));
        QTRY_VERIFY(saved.isCompleted());
        // Switched on only after the first save has completed; earlier, the preparation itself
        // would be refused.
        rig.engine.configStore.preferences.setFailWrites(true);
        merrow::OneShot<bool> done = kdstest::shot(rig.dashboard.confirmAndReset());
        QVERIFY(rig.dialogs.current());
        // Index 1 is 重置, by the button order that reset() checks.
        rig.dialogs.current()->answer(1);
        // A refused write still completes the call, so a caller waiting for it is not left
        // hanging.
        QTRY_VERIFY(done.isCompleted());
        QVERIFY(rig.dialogs.isNoticeShown());
        QCOMPARE(rig.dialogs.noticeText(), u"重置配置失败：writes refused"_s);
        QVERIFY(rig.dialogs.noticeIsError());
        // On failure the captured messages are printed, which shows what was logged instead.
        QVERIFY2(logs->contains(u"偏好设置保存失败"_s), qPrintable(logs->messages().join(u'\n')));
        QVERIFY(rig.errors.isEmpty());
    }
};

KDS_TEST_CLASS(DashboardTest)
#include "dashboard_test.moc"
