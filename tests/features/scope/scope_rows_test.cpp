// The scope screens' rows read the hidden maps as the board does, so a switch shows what the board does.
#include "engine/config/kds_display_scope.h"
#include "features/scope/display_scope_rows.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// Feeds cashier-shaped JSON and a hidden-map string to the row builders for categories, tables and
// dishes, then checks names, codes, minutes and switch states. The rows are next turned into
// DisplayScope entries, which shows what a save would store. The category test also parses the
// same map with KdsDisplayScope and compares the two readings. Each test builds its own literal
// input and shares no state, so their order does not matter.
class ScopeRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with the test by the _data suffix, and each QFETCH there must match a
    // column's name and type.
    void categoryStartsAsTheBoardShowsIt_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("hideUnlisted");
        QTest::addColumn<QList<bool>>("shown"); // categories 12, 31
        // The map marks what is hidden, so the expected values are its inverse: 12 has a 1 and is
        // off, 31 has no entry and is on.
        QTest::newRow("number one hides") << u"{\"12\":1}"_s << false << QList<bool>{false, true};
        QTest::newRow("quoted one hides") << u"{\"12\":\"1\"}"_s << false << QList<bool>{false, true};
        QTest::newRow("zero shows") << u"{\"12\":0,\"31\":\"0\"}"_s << false << QList<bool>{true, true};
        // The board hides any value but "0": the screen must not show a switch on for a hidden category.
        QTest::newRow("letters hide") << u"{\"12\":\"yes\"}"_s << false << QList<bool>{false, true};
        QTest::newRow("spaced object") << u" { \"12\" : 1 , \"31\" : 0 } "_s << false << QList<bool>{false, true};
        // An array has no keys, so the 12 inside it does not hide category 12.
        QTest::newRow("array is empty") << u"[12]"_s << false << QList<bool>{true, true};
        QTest::newRow("unlisted hidden when ISCATEGORYSHOW") << u""_s << true << QList<bool>{false, false};
        // hideUnlisted affects only ids without an entry: 31 is listed with 0 and stays on, while
        // 12 is missing and starts off.
        QTest::newRow("listed keeps its state") << u"{\"31\":0}"_s << true << QList<bool>{false, true};
    }
    void categoryStartsAsTheBoardShowsIt()
    {
        QFETCH(QString, map);
        QFETCH(bool, hideUnlisted);
        QFETCH(QList<bool>, shown);
        // Ids come as text or as numbers, and the name under either "name" or "cateName"; the rows
        // must cope with both.
        const QList<Category> categories = {Category::fromMap(R"({"id":"999999","name":"全部"})"_json_o),
                                            Category::fromMap(R"({"id":12,"cateName":"热菜","cateCode":"RC"})"_json_o),
                                            Category::fromMap(R"({"id":"31","name":"凉菜"})"_json_o)};
        const QList<ScopeSwitchRow> rows = categoryScopeRows(categories, map, hideUnlisted);
        QCOMPARE(rows.size(), 2); // "全部" is never listed
        QCOMPARE((QList<bool>{rows.at(0).shown, rows.at(1).shown}), shown);
        QCOMPARE(rows.at(0).name, u"热菜"_s);
        QCOMPARE(rows.at(0).code, u"RC"_s);
        // Whatever the screen shows, the board agrees.
        const HideMap board = KdsDisplayScope::parseHideMap(map);
        // isHidden gets just the map and the id, so it cannot account for hideUnlisted; the
        // comparison holds only without that flag.
        if (!hideUnlisted) {
            for (const ScopeSwitchRow &row : rows)
                QCOMPARE(row.shown, !KdsDisplayScope::isHidden(board, row.id));
        }
        // A stored row's isShow has the switch's sense, the opposite of the map, where 1 hides.
        const QList<DisplayScope> stored = scopeRowsOf(DisplayScopeType::category, rows);
        QCOMPARE(stored.at(0).type, u"C"_s);
        QCOMPARE(stored.at(0).targetId, u"12"_s);
        QCOMPARE(stored.at(0).targetCode, u"RC"_s);
        QCOMPARE(stored.at(0).isShow, shown.at(0));
    }

    void tableNamesAndTheirState()
    {
        const QList<StoreTable> tables = {
            StoreTable::fromMap(R"({"id":"999999"})"_json_o),
            StoreTable::fromMap(R"({"id":1,"name":"A1","tableName":"X","tableCode":"A01","areaName":"大厅"})"_json_o),
            StoreTable::fromMap(R"({"id":2,"tableName":"B2","areaCode":"Z2"})"_json_o),
            StoreTable::fromMap(R"({"id":3})"_json_o), StoreTable::fromMap(R"({"id":4})"_json_o)};
        // Table 1 has no entry and is shown, 2 and 3 are hidden by 1 and "x", and 4 is shown by
        // "0".
        const QList<ScopeSwitchRow> rows = tableScopeRows(tables, u"{\"2\":1,\"3\":\"x\",\"4\":\"0\"}"_s);
        QCOMPARE(rows.size(), 4);
        // "name" wins over "tableName"; table 2 falls back to "tableName", and table 3, with
        // neither, gets a name built from its id.
        QCOMPARE(rows.at(0).name, u"A1"_s);
        QCOMPARE(rows.at(0).areaName, u"大厅"_s);
        QCOMPARE(rows.at(1).name, u"B2"_s);
        QCOMPARE(rows.at(1).areaCode, u"Z2"_s);
        QCOMPARE(rows.at(2).name, u"桌台3"_s);
        QCOMPARE((QList<bool>{rows.at(0).shown, rows.at(1).shown, rows.at(2).shown, rows.at(3).shown}),
                 (QList<bool>{true, false, false, true}));
        QCOMPARE(scopeRowsOf(DisplayScopeType::table, rows).at(0).targetCode, u"A01"_s);
        QCOMPARE(scopeRowsOf(DisplayScopeType::table, rows).at(1).type, u"T"_s);
    }

    void dishMinutesAndVisibility()
    {
        const QList<ItemSku> skus = {
            ItemSku::fromMap(R"({"spuId":"P1","itemId":"I1","itemName":"甲","timeout":10,"cateId":3})"_json_o),
            ItemSku::fromMap(R"({"spuId":"P2","itemId":"I2","itemName":"乙"})"_json_o),
            ItemSku::fromMap(R"({"spuId":"P3","itemId":"I3","itemName":"丙","timeout":"12.7"})"_json_o),
            ItemSku::fromMap(R"({"spuId":"P4","itemId":"I4","itemName":"丁","timeout":"NaN"})"_json_o)};
        // Device entries are matched by itemId, whereas the hidden map is keyed by spuId.
        const QList<KdsDeviceItem> device = {KdsDeviceItem::fromMap(R"({"itemId":"I1","timeout":20})"_json_o),
                                             KdsDeviceItem::fromMap(R"({"itemId":"I2","timeout":"x"})"_json_o)};
        // The board hides a dish whose spuId is a key, whatever the value.
        const QList<DishScopeRow> rows = dishScopeRows(skus, device, u"{\"P1\":1,\"P3\":0}"_s);
        QCOMPARE(rows.size(), 4);
        // The device's 20 beats the dish's own 10, "12.7" is cut to 12, and a missing or
        // unreadable timeout gives 15.
        QCOMPARE((QList<qint64>{rows[0].minutes, rows[1].minutes, rows[2].minutes, rows[3].minutes}),
                 (QList<qint64>{20, 15, 12, 15}));
        // P3 is off despite its 0, a value that would show a category or a table.
        QCOMPARE((QList<bool>{rows[0].shown, rows[1].shown, rows[2].shown, rows[3].shown}),
                 (QList<bool>{false, true, false, true}));
        QCOMPARE(rows[0].cateId, u"3"_s);
        const Json sent = rows[0].setting().toMap();
        QCOMPARE(sent.at("cateId"), Json(3)); // sent back as the cashier gave it
        QCOMPARE(sent.at("isShow"), Json(false));
        // The device's 20 goes out under both keys, not the 10 the dish came with.
        QCOMPARE(sent.at("timeout"), Json(20));
        QCOMPARE(sent.at("outTime"), Json(20));
        // The stored id is the spuId, the same key the hidden map uses.
        QCOMPARE(scopeRowsOf(rows).at(0).targetId, u"P1"_s);
        QCOMPARE(scopeRowsOf(rows).at(0).type, u"I"_s);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc file has to be included after it.
KDS_TEST_CLASS(ScopeRowsTest)
#include "scope_rows_test.moc"
