// The rows of the served-dish history: which rows each grouping and mode lists, the time and keyword filters,
// the page size, select-all and finding the chosen card again after a reload.
#include "engine/orders/kds_enrichment.h"
#include "engine/state/kds_state.h"
#include "features/history/kds_history_rows.h"
#include "test_registry.h"

#include <QDateTime>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

const qint64 kNow = QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toMSecsSinceEpoch();

QString stampAgo(qint64 seconds)
{
    return QDateTime::fromMSecsSinceEpoch(kNow - seconds * 1000).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

KdsLine served(const QString &id, const std::optional<QString> &updated = std::nullopt,
               const QString &name = u"宫保鸡丁"_s)
{
    SalesDetail d;
    d.id = id;
    d.itemName = name;
    d.crossoutNum = 1;
    d.salesQty = 1;
    d.lastUpdateTime = updated;
    return share(d);
}

SalesTable table(const QString &id, QList<KdsLine> out = {}, double crossout = 0)
{
    SalesTable t;
    t.id = id;
    t.salesId = u"O"_s + id;
    t.tableName = u"A"_s + id;
    t.outSalesDetailList = std::move(out);
    t.crossoutNum = crossout;
    return t;
}

QStringList keys(const QList<KdsHistoryRow> &rows)
{
    QStringList out;
    for (const KdsHistoryRow &row : rows)
        out.append(kdsHistoryRowKey(row));
    return out;
}

KdsConfig splitConfig()
{
    KdsConfig c;
    c.outModelType = OutModelType::split;
    return c;
}

} // namespace

class HistoryRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Whole minutes truncated toward zero against the range: 15:59 passes 15, 16:00 does not; the future passes;
    // a row without a parsable time passes only without a range.
    void rangeFilter_data()
    {
        QTest::addColumn<std::optional<QString>>("updated");
        QTest::addColumn<std::optional<int>>("range");
        QTest::addColumn<bool>("passes");
        QTest::newRow("15:59 ago, 15") << std::optional(stampAgo(15 * 60 + 59)) << std::optional(15) << true;
        QTest::newRow("16:00 ago, 15") << std::optional(stampAgo(16 * 60)) << std::optional(15) << false;
        QTest::newRow("in the future") << std::optional(stampAgo(-300)) << std::optional(5) << true;
        QTest::newRow("no time, 60") << std::optional<QString>() << std::optional(60) << false;
        QTest::newRow("unparsable, 60") << std::optional(u"yesterday"_s) << std::optional(60) << false;
        QTest::newRow("unparsable, all") << std::optional(u"yesterday"_s) << std::optional<int>() << true;
        QTest::newRow("a day ago, all") << std::optional(stampAgo(86400)) << std::optional<int>() << true;
    }
    void rangeFilter()
    {
        QFETCH(std::optional<QString>, updated);
        QFETCH(std::optional<int>, range);
        QFETCH(bool, passes);
        const QList<KdsHistoryRow> rows{served(u"1"_s, updated)};
        QCOMPARE(kdsHistoryFilterByRange(rows, range, kNow).size(), passes ? 1 : 0);
        // With the stamps kept between filters (as the screen does): the same answer when read and when kept.
        KdsHistoryTimes times;
        QCOMPARE(kdsHistoryFilterByRange(rows, range, kNow, &times).size(), passes ? 1 : 0);
        QCOMPARE(times.contains(updated.value_or(QString())), range && updated);
        QCOMPARE(kdsHistoryFilterByRange(rows, range, kNow, &times).size(), passes ? 1 : 0);
    }

    // A table's time is its latest served line, else its own; of an order likewise.
    void rowTime_ofTablesAndOrders()
    {
        SalesTable t =
            table(u"1"_s, {served(u"a"_s, stampAgo(600)), served(u"b"_s, stampAgo(60)), served(u"c"_s, u"bad"_s)});
        t.lastUpdateTime = stampAgo(3600);
        QCOMPARE(kdsHistoryRowTime(share(t)), std::optional(kNow - 60'000));
        t.outSalesDetailList = {served(u"c"_s, u"bad"_s)};
        QCOMPARE(kdsHistoryRowTime(share(t)), std::optional(kNow - 3'600'000));
        Salesh order;
        order.id = u"O1"_s;
        order.outSalesDetailList = {served(u"a"_s)};
        QCOMPARE(kdsHistoryRowTime(share(order)), std::nullopt);
    }

    void keyword_trimmedAndCaseBlind()
    {
        SalesDetail d = *served(u"1"_s);
        d.itemCode = u"RC01"_s;
        const QList<KdsHistoryRow> rows{share(d), served(u"2"_s)};
        QCOMPARE(keys(kdsHistoryApplySearch(rows, u"  rc0 "_s)), QStringList{u"1"_s});
        QCOMPARE(kdsHistoryApplySearch(rows, u"   "_s).size(), 2);
        QCOMPARE(keys(kdsHistoryApplySearch({share(table(u"7"_s))}, u"a7"_s)), QStringList{u"7"_s});
    }

    // Split mode by table: each area's served tables once; with none, the queue tables something was served of.
    void splitTables_dedupedWithQueueFallback()
    {
        KdsState state;
        KdsSplitArea hall, room;
        hall.outTableList = {table(u"1"_s), table(u"2"_s)};
        room.outTableList = {table(u"2"_s), table(u"3"_s)};
        state.showSplitAreaList = {hall, room};
        QCOMPARE(keys(kdsHistoryOutItems(splitConfig(), state, DisplayItemMode::byTable)),
                 (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        hall.outTableList.clear();
        room.outTableList.clear();
        hall.tableList = {table(u"4"_s, {}, 0), table(u"5"_s, {}, 2)};
        state.showSplitAreaList = {hall, room};
        QCOMPARE(keys(kdsHistoryOutItems(splitConfig(), state, DisplayItemMode::byTable)), QStringList{u"5"_s});
    }

    // Split mode by dish reads the served dishes of the "全部" category only.
    void splitDishes_onlyUnderTheAllCategory()
    {
        KdsState state;
        KdsSplitCategory hot;
        hot.id = u"C1"_s;
        KdsSplitDish dish;
        dish.spuId = u"S1"_s;
        hot.spuOutList = {share(dish)};
        state.showSplitCateList = {hot};
        QVERIFY(kdsHistoryOutItems(splitConfig(), state, DisplayItemMode::byDish).isEmpty());
        KdsSplitCategory all = hot;
        all.id = KdsCategoryPages::allId;
        state.showSplitCateList = {hot, all};
        QCOMPARE(keys(kdsHistoryOutItems(splitConfig(), state, DisplayItemMode::byDish)), QStringList{u"S1"_s});
    }

    void pageSize_perModeAndGrouping()
    {
        KdsConfig c;
        c.orderCloumnsNum = 4;
        c.orderRowsNum = 3;
        c.columnNum = 5;
        c.rowNum = 2;
        QCOMPARE(kdsHistoryPageSize(c, DisplayItemMode::byDish), 12);
        QCOMPARE(kdsHistoryPageSize(c, DisplayItemMode::byOrder), 10);
        c.outModelType = OutModelType::split;
        c.splitColumnNum = 0;
        QCOMPARE(kdsHistoryPageSize(c, DisplayItemMode::byTable), 1);
    }

    // Select-all ticks every group line; with all ticked it empties the whole set, ticks of other lines too.
    void selectAll_togglesTheWholeSet()
    {
        const QList<KdsLine> group{served(u"1"_s), served(u"2"_s)};
        QSet<QString> ticked{u"1"_s, u"elsewhere"_s};
        kdsHistoryToggleAll(ticked, group);
        QCOMPARE(ticked, (QSet<QString>{u"1"_s, u"2"_s, u"elsewhere"_s}));
        QCOMPARE(kdsHistoryBatchTargets(group, ticked).size(), 2);
        kdsHistoryToggleAll(ticked, group);
        QVERIFY(ticked.isEmpty());
    }

    // After a reload the chosen card is found again by identity (the last match); a vanished one is none.
    void reselect_byIdentity()
    {
        const std::optional<KdsHistoryRow> chosen = KdsHistoryRow(share(table(u"2"_s, {served(u"old"_s)})));
        const Shared<SalesTable> fresh = share(table(u"2"_s, {served(u"new"_s)}));
        const std::optional<KdsHistoryRow> found = kdsHistoryReselect(chosen, {share(table(u"1"_s)), fresh});
        QVERIFY(found);
        QCOMPARE(kdsHistoryServedLines(*found).first()->id, std::optional(u"new"_s));
        QVERIFY(!kdsHistoryReselect(chosen, {share(table(u"1"_s))}));
        QVERIFY(!kdsHistoryReselect(KdsHistoryRow(served(u"x"_s)), {served(u"x"_s)}));
    }
};

KDS_TEST_CLASS(HistoryRowsTest)
#include "history_rows_test.moc"
