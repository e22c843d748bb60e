// The sold-out list against a fake cashier through the application's link: the goods and chips from the master
// data, the working list, the cashier's five messages as recorded frames, quantities read as numbers and refused
// when they are none, and the next-day box put back when the cashier refuses it.
#include "await.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_cashier.h"
#include "features/soldout/kds_sold_out_controller.h"
#include "link/kds_ws_service.h"
#include "shell_fakes/shell_rig.h"
#include "sold_out_goods.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

struct SoldOutStage
{
    ShellRig rig;
    FakeCashier cashier{rig.clock};
    KdsSoldOutController *page = nullptr;

    SoldOutStage()
    {
        QVERIFY(cashier.listen());
        cashier.setDefaultResponder([](const FakeFrame &) { return FakeReply::ok(); });
        rig.state.updateComSkuList(
            {soldOutSku(u"S1"_s, u"宫保鸡丁"_s, u"C1"_s, {}, u"3.0"_s), soldOutSku(u"S1"_s, u"宫保鸡丁(大)"_s, u"C1"_s),
             soldOutSku(u"S2"_s, u"米饭"_s, u"C2"_s), soldOutSku(u"S3"_s, u"餐盒"_s, u"C2"_s, u"1"_s),
             soldOutSku(u"S4"_s, u"豆浆"_s, u"C2"_s, u"x"_s)});
        QList<Category> categories{Category{u"999999"_s, u"全部"_s, {}, {}}};
        for (int i = 0; i < 8; ++i)
            categories.append(Category{u"C%1"_s.arg(i + 1), u"类%1"_s.arg(i + 1), {}, {}});
        rig.state.updateCategoryList(categories);
        awaitTask(rig.container.ws().connect(cashier.host(), cashier.port()), 5000);
        rig.setAuthenticated(true);
        rig.router->push(routes::kdsCommodityStock);
        page = qobject_cast<KdsSoldOutController *>(rig.router->current()->controller());
        QVERIFY(page);
    }
    void run(merrow::Task<void> task)
    {
        auto done = shot(std::move(task));
        driveUntil([&] { return done.isCompleted(); }, [this] { rig.clock.advance(50); }, 400, 5);
    }
    Json lastContent(const QString &biz) const { return cashier.requests(biz).last().content; }
};

} // namespace

class SoldOutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // System items leave; a duplicate spuId shows once; "999999" has no chip; eight categories make 7 + 1.
    void goodsAndChips_fromTheMasterData()
    {
        SoldOutStage stage;
        QStringList names;
        for (const SoldoutItem &g : stage.page->goods())
            names.append(g.itemName);
        QCOMPARE(names, (QStringList{u"宫保鸡丁"_s, u"米饭"_s, u"豆浆"_s}));
        QCOMPARE(stage.page->goods().first().currentNum, 3); // 3.0 reads as 3
        QCOMPARE(stage.page->chips().size(), 1 + 7);
        QVERIFY(stage.page->canNextChips());
        stage.page->nextChips();
        QCOMPARE(stage.page->chips().size(), 1 + 1);
        QCOMPARE(stage.page->goodsPageText(), u"1/1"_s);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::newRow("3") << u"3"_s << std::optional<qint64>(3);
        QTest::newRow("3.0") << u"3.0"_s << std::optional<qint64>(3);
        QTest::newRow("blanks") << u" 4 "_s << std::optional<qint64>(4);
        QTest::newRow("2.5") << u"2.5"_s << std::optional<qint64>();
        QTest::newRow("empty") << QString() << std::optional<qint64>();
        QTest::newRow("letters") << u"abc"_s << std::optional<qint64>();
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(soldoutWholeNumber(text), value);
    }

    // Tiles add up; save sends every entry as the cashier expects and empties the list; clear and delete one
    // send DELECTSELECTOUT; an empty list saves nothing.
    void saveAndClear_sendTheCashiersFrames()
    {
        SoldOutStage stage;
        stage.run(stage.page->saveGoods());
        QVERIFY(stage.cashier.requests(u"SAVESELECTOUT"_s).isEmpty());
        QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::add_goods_first));

        stage.page->addGoods(0); // 宫保鸡丁, its own quantity 3
        stage.page->addGoods(0);
        stage.page->addGoods(1); // 米饭, 1
        QCOMPARE(stage.page->working().size(), 2);
        QCOMPARE(stage.page->working().first().currentNum, 4);
        stage.run(stage.page->saveGoods());
        QCOMPARE(stage.lastContent(u"SAVESELECTOUT"_s),
                 (Json{{"content",
                        {{{"spuId", "S1"}, {"itemName", "宫保鸡丁"}, {"currentNum", 4}, {"isNumPerDay", "0"}},
                         {{"spuId", "S2"}, {"itemName", "米饭"}, {"currentNum", 1}, {"isNumPerDay", "0"}}}}}));
        QVERIFY(stage.page->working().isEmpty());
        QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::save_success));

        stage.page->addGoods(1);
        stage.page->addGoods(2);
        stage.run(stage.page->oneDelete(0));
        QCOMPARE(stage.lastContent(u"DELECTSELECTOUT"_s),
                 (Json{{"content", {{{"spuId", "S2"}, {"itemName", "米饭"}}}}}));
        QCOMPARE(stage.page->working().size(), 1);
        stage.run(stage.page->allDelete());
        QCOMPARE(stage.lastContent(u"DELECTSELECTOUT"_s),
                 (Json{{"content", {{{"spuId", "S4"}, {"itemName", "豆浆"}}}}}));
        QVERIFY(stage.page->working().isEmpty());
        QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::cleared));
    }

    // An empty or fractional quantity is refused with a message and nothing is written to the cashier.
    void invalidQuantity_isRefused_notSavedAsZero()
    {
        SoldOutStage stage;
        stage.page->addGoods(1);
        for (const QString &text : {u"2.5"_s, QString()}) {
            stage.page->editQuantity(0, text);
            stage.run(stage.page->saveGoods());
            QVERIFY(stage.cashier.requests(u"SAVESELECTOUT"_s).isEmpty());
            QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::enter_valid_quantity));
        }
        stage.page->editQuantity(0, u"6.0"_s);
        stage.run(stage.page->saveGoods());
        QCOMPARE(stage.lastContent(u"SAVESELECTOUT"_s)["content"][0]["currentNum"].get<int>(), 6);
    }

    // The cashier's rows become the working list by exact name; unknown names drop out; a refused load keeps it.
    void load_replacesTheWorkingList()
    {
        SoldOutStage stage;
        stage.cashier.setResponder(u"LOADSELECTOUT"_s, [](const FakeFrame &) {
            return FakeReply::ok(Json::array(
                {{{"itemName", "米饭"}, {"currentNum", "2"}}, {{"itemName", "不存在"}, {"currentNum", 1}}}));
        });
        stage.page->addGoods(0);
        stage.run(stage.page->getSelectOut());
        QCOMPARE(stage.lastContent(u"LOADSELECTOUT"_s), (Json{{"isNumPerDay", "0"}}));
        QCOMPARE(stage.page->working().size(), 1);
        QCOMPARE(stage.page->working().first().spuId, u"S2"_s);
        QCOMPARE(stage.page->working().first().currentNum, 2);
        stage.cashier.setResponder(u"LOADSELECTOUT"_s, [](const FakeFrame &) { return FakeReply::refuse(u"忙"_s); });
        stage.run(stage.page->getSelectOut());
        QCOMPARE(stage.page->working().size(), 1);
    }

    // The cashier's rows as the link reads them, each matched to the first goods item of its exact name, in the
    // rows' order; rows of no goods and entries that are not maps drop out.
    void fromCashier_matchesTheFirstGoodsOfTheName_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("spuIds");
        QTest::addColumn<QList<int>>("quantities");
        QTest::newRow("first of a shared name")
            << uR"([{"itemName":"米饭","currentNum":2}])"_s << QStringList{u"S2"_s} << QList<int>{2};
        QTest::newRow("rows' order, repeats kept")
            << uR"([{"itemName":"豆浆","currentNum":1},{"itemName":"鸡丁"},{"itemName":"豆浆","currentNum":"4"}])"_s
            << QStringList{u"S4"_s, u"S1"_s, u"S4"_s} << QList<int>{1, 0, 4};
        QTest::newRow("unknown names and non-maps drop out")
            << uR"([{"itemName":"不存在"},7,null,{"itemName":"米饭 "},{"currentNum":3}])"_s << QStringList{}
            << QList<int>{};
        QTest::newRow("not a list") << uR"({"itemName":"米饭"})"_s << QStringList{} << QList<int>{};
    }
    void fromCashier_matchesTheFirstGoodsOfTheName()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, spuIds);
        QFETCH(QList<int>, quantities);
        const QList<SoldoutItem> goods = {{u"S1"_s, u"鸡丁"_s, u"C1"_s, u"热菜"_s, 2, 5},
                                          {u"S2"_s, u"米饭"_s, u"C2"_s, u"主食"_s, 0, 1},
                                          {u"S3"_s, u"米饭"_s, u"C2"_s, u"主食"_s, 0, 1},
                                          {u"S4"_s, u"豆浆"_s, u"C3"_s, u"饮品"_s, 0, 0}};
        const SoldoutRows read = decodeSoldoutRows(Json::parse(rows.toStdString()));
        const QList<SoldoutItem> matched = soldoutFromCashier(read.items.value_or(QList<SoldoutItem>()), goods);
        QStringList ids;
        QList<int> numbers;
        for (const SoldoutItem &entry : matched) {
            ids.append(entry.spuId);
            numbers.append(entry.currentNum);
            QCOMPARE(entry.soldoutStatus, 0);
        }
        QCOMPARE(ids, spuIds);
        QCOMPARE(numbers, quantities);
    }

    // The box flips and the cashier is told; when the cashier refuses, the box goes back and a notice says so.
    void recover_refusedGoesBack()
    {
        SoldOutStage stage;
        stage.run(stage.page->recoverToggled());
        QVERIFY(stage.page->recoverNextDay());
        QCOMPARE(
            stage.lastContent(u"UPDATESYSSETTING"_s),
            (Json{{"content", {{{"paramType", "sysSetting"}, {"paramKey", "clearZeroPerDay"}, {"paramValue", "Y"}}}}}));
        stage.cashier.setResponder(u"UPDATESYSSETTING"_s,
                                   [](const FakeFrame &) { return FakeReply::refuse(u"无权限"_s); });
        stage.run(stage.page->recoverToggled());
        QCOMPARE(stage.lastContent(u"UPDATESYSSETTING"_s)["content"][0]["paramValue"].get<QString>(), u"N"_s);
        QVERIFY(stage.page->recoverNextDay());
        QVERIFY(stage.rig.dialogs.noticeIsError());
        QVERIFY(stage.rig.dialogs.noticeText().contains(u"无权限"_s));
    }

    // A search sends the trimmed key and shows the cashier's goods; blanks only show all goods again.
    void search_showsTheCashiersGoods()
    {
        SoldOutStage stage;
        stage.cashier.setResponder(u"SEARCHSELECTOUT"_s, [](const FakeFrame &) {
            return FakeReply::ok(Json::array({{{"spuId", "S9"}, {"itemName", "酸梅汤"}, {"soldoutStatus", 2}}}));
        });
        stage.page->setSearchText(u" smt "_s);
        stage.run(stage.page->searchData());
        QCOMPARE(stage.lastContent(u"SEARCHSELECTOUT"_s), (Json{{"key", "smt"}}));
        QCOMPARE(stage.page->goodsPages().first().first().itemName, u"酸梅汤"_s);
        QCOMPARE(stage.page->tiles().first().toMap().value(u"soldOut"_s).toBool(), true);
        stage.page->setSearchText(u"   "_s);
        stage.run(stage.page->searchData());
        QCOMPARE(stage.page->goodsPages().first().size(), 3);
        QCOMPARE(stage.cashier.requests(u"SEARCHSELECTOUT"_s).size(), 1);
    }
};

KDS_TEST_CLASS(SoldOutTest)
#include "sold_out_test.moc"
