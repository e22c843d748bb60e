// The three scope screens over the real engine, the real base database and the fake cashier on loopback:
// a save stores rows and hidden map together and the board follows at once; a failed write shows a notice
// and leaves table and map in agreement; the dish screen asks the cashier first and stores nothing when it
// refuses; a slow answer that a newer save overtook stores nothing.
#include "await.h"
#include "core/l10n/kds_text_keys.h"
#include "core/l10n/write_failure_text.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/config/display_scope_sync.h"
#include "engine/orders/engine_rig.h"
#include "features/scope/kds_scope_switch_controller.h"
#include "features/scope/kds_sku_item_set_controller.h"
#include "log_capture.h"
#include "merrow/core/exception_text.h"
#include "orders_turn.h"
#include "scope_fakes/scope_scenes.h"
#include "shell_fakes/shell_stage.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The engine rig with a base database, plus what a screen is given.
struct ScopeRig
{
    EngineRig engine{0, true};
    Router router{engine.clock, [] { return true; }};
    DialogService dialogs{engine.clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    DisplayScopeSync scopes{*engine.database, engine.clock};
    QStringList errors;
    std::shared_ptr<LogCapture> logs = LogCapture::attach();

    ScopeRig()
    {
        QVERIFY(engine.listening);
        QVERIFY(engine.connectLink());
        engine.state.updateCategoryList({Category::fromMap(R"({"id":"C1","cateName":"热菜"})"_json_o),
                                         Category::fromMap(R"({"id":"C2","cateName":"凉菜"})"_json_o)});
    }

    ScopeSession session()
    {
        ScreenTools tools{router, dialogs, texts,
                          [this](std::exception_ptr e) { errors.append(merrow::exceptionText(e)); }};
        return ScopeSession{tools,           *engine.config, engine.state,
                            *engine.display, engine.clock,   [this]() -> DisplayScopeSync & { return scopes; },
                            &engine.ws};
    }

    QList<DisplayScope> rowsOf(const QString &type)
    {
        return awaitTask(engine.database->displayScopeDao().getByType(type));
    }

    // Runs the link and the database until the screen's save has ended.
    template <typename Screen> void finishSave(Screen &screen)
    {
        driveUntil([&] { return !screen.saving(); }, [this] { engine.runFor(100); }, 200, 5);
    }

    QString text(TextKey key) const { return texts.current().text(key); }
};

// The waiting lines on the board's "全部" page.
QStringList boardLines(const KdsState &s)
{
    QStringList ids;
    for (const KdsCategoryPages &c : s.showPagingCateList) {
        if (c.id != KdsCategoryPages::allId)
            continue;
        for (const auto &page : c.spuList)
            for (const KdsLine &line : page)
                ids.append(line->id.value_or(QString()));
    }
    return ids;
}

// Three dishes: two of category 3 (sent as a number) and one of category 4, one with a device timeout.
void fillDishes(EngineRig &rig)
{
    rig.state.updateCategoryList({Category::fromMap(R"({"id":3,"name":"热菜"})"_json_o),
                                  Category::fromMap(R"({"id":4,"name":"凉菜"})"_json_o),
                                  Category::fromMap(R"({"id":"999999","name":"全部"})"_json_o)});
    rig.state.updateComSkuList(
        {ItemSku::fromMap(
             R"({"id":"K1","spuId":"P1","itemId":"I1","itemName":"宫保鸡丁","itemCode":"RC01","cateId":3,"timeout":10,"price":38})"_json_o),
         ItemSku::fromMap(
             R"({"id":"K2","spuId":"P2","itemId":"I2","itemName":"鱼香肉丝","itemCode":"RC02","cateId":"3"})"_json_o),
         ItemSku::fromMap(
             R"({"id":"K3","spuId":"P3","itemId":"I3","itemName":"拍黄瓜","itemCode":"LC01","cateId":4})"_json_o)});
    rig.state.updateKdsDeviceItems({KdsDeviceItem::fromMap(R"({"itemId":"I1","timeout":20})"_json_o)});
    rig.state.updateCashier(Staff{u"E9"_s, u"9001"_s, u"李收银"_s});
    rig.configure([](KdsConfig &c) {
        c.deviceId = u"DEV1"_s;
        c.deviceTypeTag = u"KDS-"_s;
    });
}

// The boards' recomputations the log tells of.
int recomputes(const LogCapture &logs)
{
    return int(logs.matching(u"getShowData 聚合完成"_s).size());
}

// Those the log names by the source given (the page whose save they follow).
int recomputesFor(const LogCapture &logs, const QString &source)
{
    return int(logs.matching(u"[KDS] "_s + source + u" --> 出品模式:"_s).size());
}

QList<qint64> minutesOf(const QList<DishScopeRow> &rows)
{
    QList<qint64> out;
    for (const DishScopeRow &row : rows)
        out.append(row.minutes);
    return out;
}

QList<bool> shownOf(const QList<DishScopeRow> &rows)
{
    QList<bool> out;
    for (const DishScopeRow &row : rows)
        out.append(row.shown);
    return out;
}

} // namespace

class ScopeScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hidingACategoryTakesItsDishesOffTheBoard()
    {
        ScopeRig rig;
        SalesDetail hot = dish(u"1"_s);
        SalesDetail cold = dish(u"2"_s);
        cold.cateId = u"C2"_s;
        kdstest::inOrdersTurn(rig.engine.state, [&] {
            rig.engine.state.updateSaleshList({Shared<Salesh>(Salesh::fromMap(headMap(u"O1"_s)))});
            rig.engine.state.updateSalesTableList(
                {Shared<SalesTable>(SalesTable::fromMap(tableMap(u"TO1"_s, u"O1"_s, u"A1"_s, u"T1"_s)))});
            rig.engine.state.updateSalesDetailList(toLines({hot, cold}));
        });
        rig.engine.display->getShowData();
        QCOMPARE(boardLines(rig.engine.s()), (QStringList{u"1"_s, u"2"_s}));

        KdsScopeSwitchController screen(KdsScopeSwitchController::Kind::category, rig.session());
        QCOMPARE(screen.rows().size(), 2);
        screen.toggle(0);
        rig.logs->clear();
        screen.save();
        rig.finishSave(screen);
        // The board follows the stored map once, and the log names the page's save.
        QCOMPARE(recomputes(*rig.logs), 1);
        QCOMPARE(recomputesFor(*rig.logs, u"CATEGORY_SET"_s), 1);

        QCOMPARE(rig.engine.config->state().dwCategoryIsshowMap, u"{\"C1\":1}"_s);
        QCOMPARE(rig.rowsOf(u"C"_s).size(), 2);
        QCOMPARE(boardLines(rig.engine.s()), QStringList{u"2"_s});
        QCOMPARE(rig.dialogs.noticeText(), rig.text(tk::cat_save_success));
        QVERIFY(rig.errors.isEmpty());

        // Select all and save: the map empties and the dish comes back.
        screen.setAll(true);
        rig.logs->clear();
        screen.save();
        rig.finishSave(screen);
        QCOMPARE(recomputes(*rig.logs), 1);
        QCOMPARE(rig.engine.config->state().dwCategoryIsshowMap, u"{}"_s);
        QCOMPARE(boardLines(rig.engine.s()), (QStringList{u"1"_s, u"2"_s}));
    }

    // A category hidden earlier that the cashier no longer lists stays hidden: the map is rebuilt from
    // every stored row of its type, not from the rows on the screen.
    void anUnlistedHiddenCategoryKeepsItsEntry()
    {
        ScopeRig rig;
        rig.engine.state.updateCategoryList({Category::fromMap(R"({"id":"C9","cateName":"旧菜"})"_json_o)});
        KdsScopeSwitchController first(KdsScopeSwitchController::Kind::category, rig.session());
        first.setAll(false);
        first.save();
        rig.finishSave(first);
        QCOMPARE(rig.engine.config->state().dwCategoryIsshowMap, u"{\"C9\":1}"_s);

        rig.engine.state.updateCategoryList({Category::fromMap(R"({"id":12,"cateName":"热菜"})"_json_o)});
        KdsScopeSwitchController second(KdsScopeSwitchController::Kind::category, rig.session());
        second.setAll(false);
        second.save();
        rig.finishSave(second);
        QCOMPARE(rig.engine.config->state().dwCategoryIsshowMap, u"{\"C9\":1,\"12\":1}"_s);
    }

    // A table write that fails part-way: the rows before it stay, the map says what the table says, and
    // the screen shows the failure instead of reaching the crash handler.
    void aFailedTableWriteShowsANoticeAndKeepsTableAndMapTogether()
    {
        ScopeRig rig;
        rig.engine.state.updateTableList({StoreTable::fromMap(R"({"id":"T1","tableName":"A1"})"_json_o),
                                          StoreTable::fromMap(R"({"id":"T2","tableName":"A2"})"_json_o),
                                          StoreTable::fromMap(R"({"id":"T3","tableName":"A3"})"_json_o)});
        awaitTask(rig.engine.database->adapter()->execute(
            "CREATE TRIGGER refuse_t2 BEFORE INSERT ON display_scope WHEN NEW.target_id = 'T2' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        KdsScopeSwitchController screen(KdsScopeSwitchController::Kind::table, rig.session());
        QCOMPARE(screen.rows().size(), 3);
        screen.setAll(false);
        screen.save();
        rig.finishSave(screen);

        QCOMPARE(rig.rowsOf(u"T"_s).size(), 1);
        QCOMPARE(rig.engine.config->state().dwTableIsshowMap, u"{\"T1\":1}"_s);
        // The screen's words for the person, the database's own in the log.
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(rig.dialogs.noticeText(),
                 rig.texts.current().format(tk::save_failed, rig.text(tk::store_write_other)));
        QVERIFY(rig.logs->contains(u"TABLE_SET"_s));
        QVERIFY(rig.logs->contains(u"disk full"_s));
        QVERIFY(rig.errors.isEmpty());
        QVERIFY(rig.engine.detachedErrors.isEmpty());

        // Once the table takes the rows again, the same screen saves them all.
        awaitTask(rig.engine.database->adapter()->execute("DROP TRIGGER refuse_t2"));
        screen.save();
        rig.finishSave(screen);
        QCOMPARE(rig.engine.config->state().dwTableIsshowMap, u"{\"T1\":1,\"T2\":1,\"T3\":1}"_s);
        QCOMPARE(rig.dialogs.noticeText(), rig.text(tk::save_success));
        QVERIFY(!rig.dialogs.noticeIsError());
    }
    // Each scope screen whose store fails, in the table or in the configuration: its own failure message in
    // red with the kind of the failure in the screen's language, never the store's English, and no success
    // notice; the raw error in the log.
    void aFailedStoreIsShownInTheScreensWords_andLogged_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("refusal"); // "read-only" or "trigger" in the table, else the preferences
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("reason"); // the key of its words
        for (const char *screen : {"category", "table", "dish"}) {
            QTest::addRow("%s, read-only table", screen)
                << QString::fromLatin1(screen) << u"read-only"_s << u"readonly"_s << u"store_write_read_only"_s;
            QTest::addRow("%s, refused table write", screen)
                << QString::fromLatin1(screen) << u"trigger"_s << u"disk is full"_s << u"store_write_other"_s;
            QTest::addRow("%s, configuration write", screen)
                << QString::fromLatin1(screen) << u"configuration"_s << u"writes refused"_s << u"store_write_other"_s;
        }
    }
    void aFailedStoreIsShownInTheScreensWords_andLogged()
    {
        QFETCH(QString, screen);
        QFETCH(QString, refusal);
        QFETCH(QString, raw);
        QFETCH(QString, reason);
        ScopeRig rig;
        fillDishes(rig.engine);
        rig.engine.state.updateTableList({StoreTable::fromMap(R"({"id":"T1","tableName":"A1"})"_json_o)});
        if (refusal == u"read-only"_s)
            awaitTask(rig.engine.database->adapter()->execute("PRAGMA query_only = 1"));
        else if (refusal == u"trigger"_s)
            awaitTask(
                rig.engine.database->adapter()->execute("CREATE TRIGGER refuse_all BEFORE INSERT ON display_scope "
                                                        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        else
            rig.engine.configStore.preferences.setFailWrites(true);
        QStringList notices;
        QObject::connect(&rig.dialogs, &DialogService::noticeChanged, &rig.dialogs, [&] {
            if (rig.dialogs.isNoticeShown())
                notices.append(rig.dialogs.noticeText());
        });
        rig.logs->clear();
        const KdsLocalizations &t = rig.texts.current();
        if (screen == u"dish"_s) {
            rig.engine.cashier.setResponder(u"KDSITEMSET"_s, [](const FakeFrame &) { return FakeReply::ok(); });
            KdsSkuItemSetController dishes(rig.session());
            dishes.setAll(false);
            dishes.save();
            rig.finishSave(dishes);
            QCOMPARE(notices, QStringList{t.format(tk::sku_save_failed_with_error, t.text(reason))});
        } else {
            const bool categories = screen == u"category"_s;
            KdsScopeSwitchController scope(categories ? KdsScopeSwitchController::Kind::category
                                                      : KdsScopeSwitchController::Kind::table,
                                           rig.session());
            scope.setAll(false);
            scope.save();
            rig.finishSave(scope);
            QCOMPARE(notices, QStringList{t.format(tk::save_failed, t.text(reason))});
        }
        QVERIFY(!notices.constFirst().contains(raw, Qt::CaseInsensitive));
        QVERIFY(rig.dialogs.noticeIsError());
        QVERIFY2(rig.logs->contains(raw), qPrintable(rig.logs->messages().join(u'\n')));
        QVERIFY(rig.errors.isEmpty());
        QVERIFY(rig.engine.detachedErrors.isEmpty());
    }

    // The kinds of a failed write, from the store's result codes (extended ones too) and from what is
    // thrown, each told in the person's language.
    void writeFailures_areToldByTheirKind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("english");
        QTest::addRow("full") << 13 << int(merrow::WriteFailure::diskFull) << u"Failed to save: the disk is full"_s;
        QTest::addRow("read-only") << 8 << int(merrow::WriteFailure::readOnly)
                                   << u"Failed to save: the storage is read-only"_s;
        QTest::addRow("read-only, extended")
            << (8 | (1 << 8)) << int(merrow::WriteFailure::readOnly) << u"Failed to save: the storage is read-only"_s;
        QTest::addRow("cannot open the journal")
            << 14 << int(merrow::WriteFailure::readOnly) << u"Failed to save: the storage is read-only"_s;
        QTest::addRow("I/O, extended write") << (10 | (3 << 8)) << int(merrow::WriteFailure::io)
                                             << u"Failed to save: a disk read or write error occurred"_s;
        QTest::addRow("constraint") << 19 << int(merrow::WriteFailure::other)
                                    << u"Failed to save: the data could not be written on this device"_s;
        QTest::addRow("no code") << 0 << int(merrow::WriteFailure::other)
                                 << u"Failed to save: the data could not be written on this device"_s;
    }
    void writeFailures_areToldByTheirKind()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(QString, english);
        QCOMPARE(int(merrow::writeFailureOf(code)), kind);
        QCOMPARE(int(merrow::writeFailureOf(std::make_exception_ptr(merrow::DatabaseError(u"x"_s, code)))), kind);
        const KdsTexts en(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(en.current().format(tk::save_failed, writeFailureReason(en.current(), merrow::WriteFailure(kind))),
                 english);
        // What is not the store's own error has no code to tell.
        QCOMPARE(merrow::writeFailureOf(std::make_exception_ptr(std::runtime_error("x"))), merrow::WriteFailure::other);
        QCOMPARE(merrow::writeFailureOf(std::exception_ptr()), merrow::WriteFailure::other);
    }

    // Tabs compare ids as text (the cashier sends numbers); the toolbar acts on the current tab only;
    // typed minutes below one are not taken; the batch refuses them with a notice.
    void dishTabsAndMinutes()
    {
        ScopeRig rig;
        fillDishes(rig.engine);
        KdsSkuItemSetController screen(rig.session());
        QCOMPARE(screen.tabs().size(), 3);
        QCOMPARE(screen.tabRows().size(), 2); // category 3, whether cateId came as 3 or "3"
        QCOMPARE(minutesOf(screen.allRows()), (QList<qint64>{20, 15, 15}));

        screen.setAll(false);
        QCOMPARE(shownOf(screen.allRows()), (QList<bool>{false, false, true}));
        for (const QString &refused : {u"0"_s, u"-2"_s, u"abc"_s, u""_s, u"1.5"_s})
            QVERIFY2(!screen.typeMinutes(0, refused), qPrintable(refused));
        QVERIFY(screen.typeMinutes(1, u" 25 "_s));
        QCOMPARE(minutesOf(screen.allRows()), (QList<qint64>{20, 25, 15}));

        const auto batch = [&](const QString &typed) {
            screen.batchTimeout();
            DialogRequest *dialog = rig.dialogs.current();
            QVERIFY(dialog);
            QCOMPARE(dialog->title(), rig.text(tk::sku_batch_timeout_title));
            auto *field = qobject_cast<SkuBatchTimeoutController *>(dialog->controller());
            QCOMPARE(field->text(), u"15"_s);
            field->setText(typed);
            dialog->answer(1);
            rig.engine.settle();
        };
        batch(u"-3"_s);
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(minutesOf(screen.allRows()), (QList<qint64>{20, 25, 15}));
        batch(u"30"_s);
        QCOMPARE(minutesOf(screen.allRows()), (QList<qint64>{30, 30, 15}));
        batch(u"soon"_s);
        QCOMPARE(minutesOf(screen.allRows()), (QList<qint64>{15, 15, 15}));

        screen.selectTab(2); // "全部" lists every dish
        QCOMPARE(screen.tabRows().size(), 3);
        screen.selectTab(1);
        QCOMPARE(screen.tabRows().size(), 1);
        QCOMPARE(screen.tabRows().first().itemName, u"拍黄瓜"_s);
    }

    // The cashier hears of the list before anything is stored here; once it accepts, the visibility is
    // stored, the timeouts reach the display state and the board, which follows both at once.
    void dishSaveAsksTheCashierFirst()
    {
        ScopeRig rig;
        fillDishes(rig.engine);
        rig.engine.display->getShowData();
        rig.logs->clear();
        rig.engine.cashier.setResponder(u"KDSITEMSET"_s, [](const FakeFrame &) {
            FakeReply reply = FakeReply::ok();
            reply.delayMs = 2000;
            return reply;
        });
        KdsSkuItemSetController screen(rig.session());
        screen.toggle(1); // 鱼香肉丝 hidden
        QVERIFY(screen.typeMinutes(0, u"12"_s));
        screen.save();
        rig.engine.runFor(1000);
        QVERIFY(screen.saving());
        screen.save(); // ignored while the first runs
        rig.engine.runFor(100);
        const QList<FakeFrame> sent = rig.engine.cashier.requests(u"KDSITEMSET"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(rig.engine.config->state().dwSkuIsshowMap, std::nullopt); // nothing stored yet
        QVERIFY(rig.rowsOf(u"I"_s).isEmpty());

        const Json &items = sent.first().content.at("kdsItems");
        QCOMPARE(items.size(), std::size_t(3));
        QCOMPARE(items[0].at("price"), Json(38)); // every key as the cashier gave it
        QCOMPARE(items[0].at("timeout"), Json(12));
        QCOMPARE(items[0].at("outTime"), Json(12));
        QCOMPARE(items[1].at("isShow"), Json(false));
        const Json &device = sent.first().content.at("deviceInfo");
        QCOMPARE(device.at("deviceIP"), Json("DEV1"));
        QCOMPARE(device.at("deviceName"), Json("KDS-DEV1"));
        QCOMPARE(device.at("deviceType"), Json("K"));
        QCOMPARE(device.at("createdBy"), Json("E9"));

        rig.finishSave(screen);
        QCOMPARE(rig.engine.config->state().dwSkuIsshowMap, u"{\"P2\":1}"_s);
        QCOMPARE(rig.rowsOf(u"I"_s).size(), 3);
        QCOMPARE(rig.engine.s().kdsDeviceItems.size(), 3);
        QCOMPARE(rig.engine.s().kdsDeviceItems.first().timeout, std::optional<qint64>(12));
        QCOMPARE(recomputes(*rig.logs), 1);
        QCOMPARE(recomputesFor(*rig.logs, u"SKU_SET"_s), 1);
        QCOMPARE(rig.dialogs.noticeText(), rig.text(tk::sku_save_success));
    }

    void aRefusedDishListStoresNothing()
    {
        ScopeRig rig;
        fillDishes(rig.engine);
        rig.engine.cashier.setResponder(u"KDSITEMSET"_s,
                                        [](const FakeFrame &) { return FakeReply::refuse(u"设备未登记"_s); });
        KdsSkuItemSetController screen(rig.session());
        screen.setAll(false);
        screen.save();
        rig.finishSave(screen);
        QCOMPARE(rig.engine.cashier.requests(u"KDSITEMSET"_s).size(), 1);
        QCOMPARE(rig.engine.config->state().dwSkuIsshowMap, std::nullopt);
        QVERIFY(rig.rowsOf(u"I"_s).isEmpty());
        QCOMPARE(rig.engine.s().kdsDeviceItems.size(), 1);
        QCOMPARE(rig.dialogs.noticeText(), rig.text(tk::sku_save_failed));
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(shownOf(screen.allRows()), (QList<bool>{false, false, true})); // the edits stay to try again
    }

    // A screen left while the cashier is slow, and a newer save from the screen opened again: the old
    // answer, arriving last, must not store the older list over the newer one.
    void aSlowAnswerOvertakenByANewerSaveStoresNothing()
    {
        ScopeRig rig;
        fillDishes(rig.engine);
        int asked = 0;
        rig.engine.cashier.setResponder(u"KDSITEMSET"_s, [&asked](const FakeFrame &) {
            FakeReply reply = FakeReply::ok();
            reply.delayMs = ++asked == 1 ? 5000 : 0;
            return reply;
        });
        auto old = std::make_unique<KdsSkuItemSetController>(rig.session());
        old->setAll(false);
        old->save();
        rig.engine.runFor(500);
        old.reset();

        KdsSkuItemSetController newer(rig.session());
        newer.save();
        rig.finishSave(newer);
        QCOMPARE(rig.engine.config->state().dwSkuIsshowMap, u"{}"_s);

        rig.engine.runFor(6000);
        QCOMPARE(asked, 2);
        QCOMPARE(rig.engine.config->state().dwSkuIsshowMap, u"{}"_s);
        for (const DisplayScope &row : rig.rowsOf(u"I"_s))
            QVERIFY(row.isShow);
        QVERIFY(rig.errors.isEmpty());
    }

    // A dish's minutes have the on-screen keypad (a kitchen's touch screen has no keyboard): a tap on the
    // field opens it, its keys set the minutes, and a field left with none shows the last minutes taken.
    void dishMinutes_haveTheKeypad()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        for (const kdstest::ShellScene &scene : kdstest::scopeScenes())
            if (scene.name == u"scope_dish_zh"_s)
                scene.act(rig, stage);
        auto *screen = qobject_cast<KdsSkuItemSetController *>(rig.router->current()->controller());
        QVERIFY(screen);
        stage.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.window()));
        stage.grab();
        QQuickItem *field = stage.shown(u"minutesField"_s);
        QVERIFY(field);
        QVERIFY(!field->property("keypadOpen").toBool());

        QQuickItem *input = nullptr;
        for (QQuickItem *child : field->findChildren<QQuickItem *>(u"keyboardFieldInput"_s))
            input = child;
        stage.tap(input);
        QTRY_VERIFY(field->property("keypadOpen").toBool());
        for (const QString &key : {u"Clear"_s, u"2"_s, u"5"_s})
            stage.tap(stage.shown(u"key_"_s + key));
        QCOMPARE(screen->tabRows().first().minutes, 25);
        QCOMPARE(input->property("text").toString(), u"25"_s);

        // Emptied and left: the field shows the minutes taken last.
        stage.tap(stage.shown(u"key_Clear"_s));
        QCOMPARE(input->property("text").toString(), QString());
        stage.tap(stage.shown(u"key_Esc"_s));
        QTRY_VERIFY(!field->property("keypadOpen").toBool());
        QCOMPARE(screen->tabRows().first().minutes, 25);
        QCOMPARE(input->property("text").toString(), u"25"_s);
        QVERIFY(rig.uncaught.isEmpty());
    }
};

KDS_TEST_CLASS(ScopeScreensTest)
#include "scope_screens_test.moc"
