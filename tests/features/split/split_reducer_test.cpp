// The split board's pure rules without a window or an engine: attribute groups, the check of the
// selection after every change of the display state (per view), what each event resets, the paging, the
// panel width, the typed quantities that follow a line's maximum, and the line cards' colours.
#include "core/l10n/kds_texts.h"
#include "features/split/kds_split_reducer.h"
#include "features/split/kds_split_rows.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

const QString kAll = u"全部"_s;

SalesDetail reducerLine(const QString &id, double sold = 1, const QString &created = {})
{
    SalesDetail d;
    d.id = id;
    d.salesId = u"O1"_s;
    d.itemName = u"菜"_s + id;
    d.status = u"1"_s;
    d.salesQty = sold;
    d.outNum = sold;
    if (!created.isEmpty())
        d.createdTime = created;
    return d;
}

KdsSplitDish splitDish(const QString &spuId, double out, QList<SalesDetail> lines = {}, const QString &code = {},
                       const QString &name = {})
{
    KdsSplitDish d;
    if (!spuId.isEmpty())
        d.spuId = spuId;
    if (!code.isEmpty())
        d.spuCode = code;
    d.itemName = name.isEmpty() ? u"菜"_s + spuId : name;
    d.outNum = out;
    for (const SalesDetail &l : lines)
        d.salesDetailList.append(KdsLine(l));
    return d;
}

KdsState dishState(QList<KdsSplitDish> dishes)
{
    KdsState s;
    s.showItemMode = DisplayItemMode::byDish;
    KdsSplitCategory cat;
    for (const KdsSplitDish &d : dishes)
        cat.spuList.append(Shared<KdsSplitDish>(d));
    s.showSplitCateList = {cat};
    return s;
}

SalesTable splitTable(const QString &id, double out)
{
    SalesTable t;
    t.id = id;
    t.salesId = u"O"_s + id;
    t.showTableName = id;
    t.outNum = out;
    return t;
}

Salesh splitOrder(const QString &id, const QString &origin = {}, const QString &channel = {})
{
    Salesh o;
    o.id = id;
    if (!origin.isEmpty())
        o.originSalesId = origin;
    if (!channel.isEmpty())
        o.channel = channel;
    return o;
}

QStringList idsOf(const QList<SalesDetail> &lines)
{
    QStringList out;
    for (const SalesDetail &l : lines)
        out.append(l.id.value_or(QString()));
    return out;
}

} // namespace

class SplitReducerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "全部" first; lines of status 2 or 3 in no group; a group per add-on and per attribute value, a line
    // repeated per matching add-on; groups without lines dropped; the first group sorted by time.
    void attributeGroups()
    {
        SalesDetail a = reducerLine(u"A"_s, 1, u"2024-05-01 12:05:00"_s);
        a.itemAttr = u"微辣,少冰"_s;
        SalesDetail b = reducerLine(u"B"_s, 1, u"2024-05-01 12:01:00"_s);
        SalesDetail add;
        add.itemName = u"加蛋"_s;
        b.addList = {add, add};
        SalesDetail gone = reducerLine(u"C"_s);
        gone.status = u"2"_s;
        gone.itemAttr = u"特辣"_s;
        SalesDetail shortAttr = reducerLine(u"D"_s);
        shortAttr.status = u"3"_s;
        SalesDetail noTime = reducerLine(u"E"_s);
        noTime.itemAttr = u"x"_s; // shorter than 2: no attribute groups

        const QList<KdsSplitAttrGroup> groups =
            kdsSplitAttrGroups(splitDish(u"S1"_s, 3, {a, b, gone, shortAttr, noTime}), false, kAll);
        QStringList names;
        for (const KdsSplitAttrGroup &g : groups)
            names.append(g.name);
        QCOMPARE(names, (QStringList{kAll, u"微辣"_s, u"少冰"_s, u"加蛋"_s}));
        QCOMPARE(idsOf(groups[0].details), (QStringList{u"A"_s, u"B"_s, u"E"_s}));
        QCOMPARE(idsOf(groups[3].details), (QStringList{u"B"_s, u"B"_s}));

        // Selecting none sorts the first group by time, an absent time first.
        KdsSplitSelection s;
        kdsSplitTapDish(s, splitDish(u"S1"_s, 3, {a, b, gone, shortAttr, noTime}), false, kAll);
        QVERIFY(s.selectedAttr);
        QCOMPARE(idsOf(s.selectedAttr->details), (QStringList{u"E"_s, u"B"_s, u"A"_s}));

        // Only excluded lines: no groups, nothing for the panel.
        KdsSplitSelection none;
        kdsSplitTapDish(none, splitDish(u"S2"_s, 1, {gone, shortAttr}), false, kAll);
        QVERIFY(none.attrGroups.isEmpty());
        QVERIFY(!none.selectedAttr);
        QVERIFY(kdsSplitPanelLines(none, DisplayItemMode::byDish).isEmpty());

        // The making view groups the lines in making.
        KdsSplitDish making = splitDish(u"S3"_s, 0);
        making.salesMakeList = {KdsLine(reducerLine(u"M"_s))};
        QCOMPARE(kdsSplitAttrGroups(making, true, kAll).size(), 1);
        QVERIFY(kdsSplitAttrGroups(making, false, kAll).isEmpty());
    }

    // By dish: the selection is found again by spuId, else spuCode, else name; a dish that ran out is
    // replaced by the first dish with a quantity and the ticks go; one that keeps a quantity keeps them.
    void recheckByDish_data()
    {
        QTest::addColumn<QString>("selSpuId");
        QTest::addColumn<QString>("selCode");
        QTest::addColumn<QString>("selName");
        QTest::addColumn<double>("matchQty");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<bool>("ticksKept");
        QTest::newRow("nothing selected: first with quantity") << ""
                                                               << ""
                                                               << "" << 2.0 << "第一" << false;
        QTest::newRow("found by spuId") << "S2"
                                        << ""
                                        << "" << 2.0 << "第二" << true;
        QTest::newRow("found by spuCode") << ""
                                          << "K2"
                                          << "" << 2.0 << "第二" << true;
        QTest::newRow("found by name") << ""
                                       << ""
                                       << "第二" << 2.0 << "第二" << true;
        QTest::newRow("ran out: first with quantity") << "S2"
                                                      << ""
                                                      << "" << 0.0 << "第一" << false;
    }
    void recheckByDish()
    {
        QFETCH(QString, selSpuId);
        QFETCH(QString, selCode);
        QFETCH(QString, selName);
        QFETCH(double, matchQty);
        QFETCH(QString, expectedName);
        QFETCH(bool, ticksKept);
        const KdsState state = dishState({splitDish(u"S0"_s, 0, {}, u"K0"_s, u"零"_s),
                                          splitDish(u"S1"_s, 1, {reducerLine(u"L1"_s)}, u"K1"_s, u"第一"_s),
                                          splitDish(u"S2"_s, matchQty, {reducerLine(u"L2"_s)}, u"K2"_s, u"第二"_s)});
        KdsSplitSelection s;
        if (!selSpuId.isEmpty() || !selCode.isEmpty() || !selName.isEmpty()) {
            KdsSplitDish old = splitDish(selSpuId, 1, {}, selCode, selName.isEmpty() ? u"旧"_s : selName);
            s.selectedSpu = old;
        }
        s.checkedIds = {u"L2"_s};
        s.selectedAttr = KdsSplitAttrGroup{u"加蛋"_s, {}};
        kdsSplitRecheck(s, state, false, kAll);
        QVERIFY(s.selectedSpu);
        QCOMPARE(s.selectedSpu->itemName, expectedName);
        QCOMPARE(s.checkedIds.contains(u"L2"_s), ticksKept);
        // Every check returns the panel to the first group.
        QVERIFY(s.selectedAttr);
        QCOMPARE(s.selectedAttr->name, kAll);
    }

    void recheckByDish_outsideTheCategoriesChangesNothing()
    {
        KdsState state = dishState({splitDish(u"S1"_s, 1)});
        KdsSplitSelection s;
        s.cateIndex = 1;
        const KdsSplitSelection before = s;
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(s, before);
        state.showSplitCateList.clear();
        KdsSplitSelection empty;
        kdsSplitRecheck(empty, state, false, kAll);
        QCOMPARE(empty, KdsSplitSelection{});
    }

    // By table: only with a selection; all areas when the index is 0; with no areas a stale selection
    // stays; a table that ran out gives the first with a quantity; every check clears the ticks.
    void recheckByTable()
    {
        KdsState state;
        state.showItemMode = DisplayItemMode::byTable;
        KdsSplitArea hall;
        hall.tableList = {splitTable(u"T1"_s, 0), splitTable(u"T2"_s, 2)};
        KdsSplitArea room;
        room.tableList = {splitTable(u"T3"_s, 1)};
        state.showSplitAreaList = {hall, room};

        KdsSplitSelection nothing;
        kdsSplitRecheck(nothing, state, false, kAll);
        QVERIFY(!nothing.selectedTable);

        KdsSplitSelection s;
        s.selectedTable = splitTable(u"T3"_s, 5);
        s.checkedIds = {u"x"_s};
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(s.selectedTable->outNum, 1.0); // found in the second area, the new copy
        QVERIFY(s.checkedIds.isEmpty());

        s.selectedTable = splitTable(u"T1"_s, 3);
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(*s.selectedTable->id, u"T2"_s);

        // Area 1 (the hall) does not hold T3: the first table with a quantity there.
        s.areaIndex = 1;
        s.selectedTable = splitTable(u"T3"_s, 1);
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(*s.selectedTable->id, u"T2"_s);
        // An index beyond the areas, or no areas at all: nothing changes.
        s.areaIndex = 3;
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(*s.selectedTable->id, u"T2"_s);
        state.showSplitAreaList.clear();
        s.areaIndex = 0;
        s.checkedIds = {u"y"_s};
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(*s.selectedTable->id, u"T2"_s);
        QCOMPARE(s.checkedIds.size(), 1);
    }

    // By order: kept by its key (originSalesId before id), else the first order, else none.
    void recheckByOrder()
    {
        KdsState state;
        state.showItemMode = DisplayItemMode::byOrder;
        Salesh first = splitOrder(u"A"_s);
        first.salesDetailList = {KdsLine(reducerLine(u"LA"_s))};
        Salesh split = splitOrder(u"B2"_s, u"B"_s);
        state.showSalesOrderList = {{first}, {split}};
        state.salesDetailList = {KdsLine(reducerLine(u"LB"_s))};
        // LB belongs to order "O1" in splitLine; the fallback reads lines by the order's key.
        SalesDetail lb = reducerLine(u"LB"_s);
        lb.salesId = u"B"_s;
        state.salesDetailList = {KdsLine(lb)};

        KdsSplitSelection s;
        s.selectedSalesh = splitOrder(u"other"_s, u"B"_s);
        s.checkedIds = {u"LB"_s};
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(*s.selectedSalesh->id, u"B2"_s);
        QCOMPARE(idsOf(s.orderDetails), QStringList{u"LB"_s});
        QVERIFY(s.checkedIds.isEmpty());

        s.selectedSalesh = splitOrder(u"gone"_s);
        kdsSplitRecheck(s, state, false, kAll);
        QCOMPARE(*s.selectedSalesh->id, u"A"_s);
        QCOMPARE(idsOf(s.orderDetails), QStringList{u"LA"_s});

        // The making view reads the making list; empty, the selection goes.
        kdsSplitRecheck(s, state, true, kAll);
        QVERIFY(!s.selectedSalesh);
        QVERIFY(s.orderDetails.isEmpty());
    }

    // What each event resets; the rest stays.
    void resets_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("arg");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("cate");
        QTest::addColumn<int>("area");
        QTest::addColumn<bool>("channelKept");
        QTest::addColumn<QString>("cleared"); // d dish, t table, o order
        QTest::addColumn<int>("makeStatus");
        QTest::newRow("view") << int(KdsSplitEvent::viewChange) << 0 << 0 << 0 << 0 << false << "dto" << 0;
        QTest::newRow("stage") << int(KdsSplitEvent::stageTab) << 1 << 0 << 2 << 3 << true << "dto" << 1;
        QTest::newRow("category") << int(KdsSplitEvent::categoryChip) << 1 << 0 << 1 << 3 << true << "d" << 0;
        QTest::newRow("area all") << int(KdsSplitEvent::areaChip) << 0 << 0 << 2 << 0 << true << "t" << 0;
        QTest::newRow("area 2") << int(KdsSplitEvent::areaChip) << 2 << 0 << 2 << 2 << true << "t" << 0;
        QTest::newRow("sale type") << int(KdsSplitEvent::takeoutChip) << 0 << 4 << 2 << 3 << false << "" << 0;
        QTest::newRow("dish status") << int(KdsSplitEvent::dishStatusChip) << 0 << 0 << 2 << 0 << false << "dto" << 0;
        QTest::newRow("pager") << int(KdsSplitEvent::pageNext) << 0 << 5 << 2 << 3 << true << "" << 0;
    }
    void resets()
    {
        QFETCH(int, event);
        QFETCH(int, arg);
        QFETCH(int, page);
        QFETCH(int, cate);
        QFETCH(int, area);
        QFETCH(bool, channelKept);
        QFETCH(QString, cleared);
        QFETCH(int, makeStatus);
        KdsSplitSelection s;
        s.page = 4;
        s.cateIndex = 2;
        s.areaIndex = 3;
        s.channelFilter = u"MT"_s;
        s.selectedSpu = splitDish(u"S1"_s, 1);
        s.selectedTable = splitTable(u"T1"_s, 1);
        s.selectedSalesh = splitOrder(u"O1"_s);
        s.attrGroups = {{kAll, {}}};
        s.checkedIds = {u"L1"_s};
        kdsSplitReset(s, KdsSplitEvent(event), arg);
        QCOMPARE(s.page, page);
        QCOMPARE(s.cateIndex, cate);
        QCOMPARE(s.areaIndex, area);
        QCOMPARE(s.channelFilter.has_value(), channelKept);
        QCOMPARE(!s.selectedSpu, cleared.contains(u'd'));
        QCOMPARE(!s.selectedTable, cleared.contains(u't'));
        QCOMPARE(!s.selectedSalesh, cleared.contains(u'o'));
        QCOMPARE(s.makeStatus, makeStatus);
        // Groups and ticks wait for the next check.
        QCOMPARE(s.attrGroups.size(), 1);
        QCOMPARE(s.checkedIds.size(), 1);
    }

    void paging()
    {
        KdsConfig c;
        c.splitColumnNum = 0;
        c.splitRowNum = 0;
        QCOMPARE(KdsSplitGrid::of(c).pageSize(), 30);
        // 31 entries: two pages; the second holds one; shrunk to 30 the board is on page 1 again.
        QCOMPARE(kdsSplitPaging(31, 30, 0), (KdsSplitPaging{0, 2, 0, 30}));
        QCOMPARE(kdsSplitPaging(31, 30, 1), (KdsSplitPaging{1, 2, 30, 1}));
        QCOMPARE(kdsSplitPaging(30, 30, 1), (KdsSplitPaging{0, 1, 0, 30}));
        QCOMPARE(kdsSplitPaging(0, 30, 3), (KdsSplitPaging{0, 1, 0, 0}));
        QCOMPARE(kdsSplitPaging(5, 30, -2).page, 0);

        // The dish list keeps dishes with a quantity; the order list follows the channel filter.
        const KdsState dishes = dishState({splitDish(u"S1"_s, 0), splitDish(u"S2"_s, 1)});
        QCOMPARE(kdsSplitDishList(dishes, 0, false).size(), 1);
        KdsState orders;
        orders.showSalesOrderList = {{splitOrder(u"A"_s, {}, u"MT"_s), splitOrder(u"B"_s, {}, u"EL"_s)}};
        orders.showSalesMakeList = {{splitOrder(u"C"_s, {}, u"MT"_s)}};
        QCOMPARE(kdsSplitOrderList(orders, false, u"MT"_s).size(), 1);
        QCOMPARE(kdsSplitOrderList(orders, false, u"XX"_s).size(), 0);
        QCOMPARE(*kdsSplitOrderList(orders, true, std::nullopt).first().id, u"C"_s);
    }

    void panelWidth_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("width");
        QTest::newRow("600") << 600.0 << 220.0;
        QTest::newRow("1000") << 1000.0 << 330.0;
        QTest::newRow("1600") << 1600.0 << 460.0;
    }
    void panelWidth()
    {
        QFETCH(double, screen);
        QFETCH(double, width);
        QCOMPARE(kdsSplitPanelWidth(screen), width);
    }

    // The field's text after a change of the line's maximum.
    void typedQuantities_data()
    {
        QTest::addColumn<QString>("stored"); // "-" nothing typed
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedAfter"); // "-" nothing stored
        QTest::newRow("untyped follows 3") << "-" << 3.0 << "3"
                                           << "-";
        QTest::newRow("untyped follows 5") << "-" << 5.0 << "5"
                                           << "-";
        QTest::newRow("typed 2, max falls to 1") << "2" << 1.0 << "1"
                                                 << "1";
        QTest::newRow("typed 2, max rises to 5") << "2" << 5.0 << "2"
                                                 << "2";
        QTest::newRow("cleared stays empty") << "" << 3.0 << ""
                                             << "";
        QTest::newRow("weighed max") << "-" << 2.5 << "2.5"
                                     << "-";
    }
    void typedQuantities()
    {
        QFETCH(QString, stored);
        QFETCH(double, maximum);
        QFETCH(QString, shown);
        QFETCH(QString, storedAfter);
        QHash<QString, QString> inputs;
        if (stored != u"-"_s)
            inputs.insert(u"L1"_s, stored);
        QCOMPARE(kdsSplitSyncTyped(inputs, u"L1"_s, maximum), shown);
        QCOMPARE(inputs.contains(u"L1"_s) ? inputs.value(u"L1"_s) : u"-"_s, storedAfter);

        // The maximum: productionNum in the making view, else what remains.
        SalesDetail l = reducerLine(u"L1"_s, 5);
        l.crossoutNum = 1;
        l.productionNum = 2;
        QCOMPARE(kdsSplitMaxInput(l, false), 2.0);
        QCOMPARE(kdsSplitMaxInput(l, true), 2.0);
        l.productionNum = 0;
        QCOMPARE(kdsSplitMaxInput(l, true), 0.0);
    }

    // Overdue is level 1 only: its background and red border; level 3 keeps the plain card but a red
    // wait chip; ticked overdue: overdue background, orange 2 px border. The making view's quantity.
    void lineCards()
    {
        KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
        KdsConfig c;
        const qint64 now = QDateTime(QDate(2024, 5, 1), QTime(12, 30)).toMSecsSinceEpoch();
        const KdsSplitLineInput in{c, texts.current(), {true, 0}, now};
        SalesDetail l = reducerLine(u"L1"_s, 3, u"2024-05-01 12:00:00"_s);
        l.outTimeFlag = 1;
        const KdsSplitLineView overdue = kdsSplitLine(in, l, false, u"A1"_s, u"3"_s);
        QVERIFY(overdue.overdue);
        QCOMPARE(overdue.background, RowPalette{c.bgBlack}.overdueRowBg());
        QCOMPARE(overdue.border, QColor::fromRgba(0xFFF44336));
        QCOMPARE(overdue.clockText, u"12:00:00"_s);
        QCOMPARE(overdue.waitText, u"等30分"_s);
        QCOMPARE(overdue.actionLabel, u"制作"_s);

        l.outTimeFlag = 3;
        const KdsSplitLineView late = kdsSplitLine(in, l, false, u"A1"_s, u"3"_s);
        QVERIFY(!late.overdue);
        QCOMPARE(late.border, QColor::fromRgba(0xFFE0E0E0));
        QCOMPARE(late.waitColor, QColor::fromRgba(0xFFF44336));

        l.outTimeFlag = 1;
        const KdsSplitLineView ticked = kdsSplitLine(in, l, true, u"A1"_s, u"3"_s);
        QCOMPARE(ticked.background, overdue.background);
        QCOMPARE(ticked.border, QColor::fromRgba(0xFFFF9800));
        QCOMPARE(ticked.borderWidth, 2);

        l.productionNum = 2;
        const KdsSplitLineView making = kdsSplitLine({c, texts.current(), {true, 1}, now}, l, false, u"A1"_s, u"2"_s);
        QCOMPARE(making.qtyText, u"x2"_s);
        QCOMPARE(making.qtyColor, QColor::fromRgba(0xFF2196F3));
        QCOMPARE(making.actionLabel, u"出品"_s);
        QCOMPARE(making.maxValue, 2.0);
        QCOMPARE(kdsSplitClockTime(u"2024-05-01"_s), QString());
    }
};

KDS_TEST_CLASS(SplitReducerTest)
#include "split_reducer_test.moc"
