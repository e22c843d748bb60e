// The back-office requests as the cashier PC receives them, byte for byte, and what each screen makes of a
// reply: the sold-out list's six messages, the take-number kiosk's ticket, the cashier PC's printer forms and
// the Bluetooth scan of the form and of the printer edit page. Each scene runs the production screens over a
// fake cashier on loopback; the frames and the screen afterwards are kept as golden files, which hold the
// wire format steady whatever the screens and the link are built of.
#include "await.h"
#include "core/router/route_paths.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_cashier.h"
#include "features/printers/cashier_printer_form_controller.h"
#include "features/printers/printer_edit_controller.h"
#include "features/scope/kds_sku_item_set_controller.h"
#include "features/soldout/kds_sold_out_controller.h"
#include "features/tn/tn_take_number_controller.h"
#include "golden/golden.h"
#include "shell_fakes/shell_rig.h"
#include "sold_out_goods.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// A logged-in display in a mode, its link up to a fake cashier that accepts everything unless told otherwise.
struct FrameStage
{
    ShellRig rig;
    FakeCashier cashier{rig.clock};
    bool ready = false;

    explicit FrameStage(SysModelType mode = SysModelType::kds, const QString &key = u"KDS"_s)
    {
        rig.setMode(mode, key);
        KdsConfig config = rig.config->state();
        config.deviceId = u"DEV1"_s;
        rig.config->setState(config);
        rig.setStaff(u"S01"_s, u"张三"_s);
        rig.state.updateComSkuList(
            {soldOutSku(u"S1"_s, u"宫保鸡丁"_s, u"C1"_s, {}, u"3.0"_s), soldOutSku(u"S2"_s, u"米饭"_s, u"C2"_s),
             soldOutSku(u"S3"_s, u"餐盒"_s, u"C2"_s, u"1"_s), soldOutSku(u"S4"_s, u"豆浆"_s, u"C2"_s)});
        rig.state.updateCategoryList({Category{u"C1"_s, u"热菜"_s, {}, {}}, Category{u"C2"_s, u"主食"_s, {}, {}}});
        if (!cashier.listen())
            return;
        cashier.setDefaultResponder([](const FakeFrame &) { return FakeReply::ok(); });
        awaitTask(rig.container.ws().connect(cashier.host(), cashier.port()), 5000);
        rig.setAuthenticated(true);
        // Every command of a scene is sent at this wall time, so its envelope's times and id stay the same.
        rig.clock.setWallTime(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
        ready = rig.container.ws().isConnected();
    }

    template <typename C> C *open(const QString &route, const QVariant &extra = QVariant())
    {
        rig.router->push(route, extra);
        rig.settle();
        return qobject_cast<C *>(rig.router->current()->controller());
    }

    // A printer page pushed over the printer management page, as the drawer reaches it.
    template <typename C> C *openOverPrinters(const QString &route, const QVariant &extra = QVariant())
    {
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        return open<C>(route, extra);
    }

    // The printer edit page with the Bluetooth link chosen and its scan started; the cashier answers with reply.
    PrinterEditController *scanOnTheEditPage(const FakeReply &reply)
    {
        rig.openDatabase();
        cashier.setReply(u"SCANBLUETOOTH"_s, reply);
        auto *edit = openOverPrinters<PrinterEditController>(routes::kdsPrinterEdit);
        if (edit) {
            edit->chooseLinkType(u"bluetooth"_s);
            edit->scan();
        }
        return edit;
    }

    // One request per reply, sent by send and answered with that reply: the notice shown once it is answered and
    // the screen is idle again (or why it never was).
    Json noticesAfterEach(const QString &bizType, const QList<FakeReply> &replies, const std::function<void()> &send,
                          const std::function<bool()> &idle)
    {
        Json notices = Json::array();
        for (const FakeReply &reply : replies) {
            cashier.setReply(bizType, reply);
            const qsizetype before = cashier.requests(bizType).size();
            send();
            if (!QTest::qWaitFor([&] { return idle() && cashier.requests(bizType).size() > before; }, 5000))
                notices.push_back("<no answer within 5 s>");
            else
                notices.push_back(rig.dialogs.noticeText());
        }
        return notices;
    }

    // The requests of these business types in the order received, each checked to be exactly the compact
    // text of the JSON kept (so the golden file holds the bytes), the application's version included.
    Json sent(const QStringList &bizTypes) const
    {
        Json frames = Json::array();
        for (const FakeFrame &frame : cashier.requests()) {
            if (!bizTypes.contains(frame.bizType))
                continue;
            if (merrow::jsonDump(frame.json) != frame.text) {
                frames.push_back(QString(u"not the compact text of its JSON: "_s + frame.text));
                continue;
            }
            frames.push_back(frame.json);
        }
        return frames;
    }
};

QString noticeOf(const ShellRig &rig)
{
    return rig.dialogs.noticeText();
}

Json soldOutScreen(const KdsSoldOutController &page)
{
    return Json{{"entries", snapshotValue(page.entries())},
                {"tiles", snapshotValue(page.tiles())},
                {"goodsPageText", page.goodsPageText()},
                {"recoverNextDay", page.recoverNextDay()}};
}

} // namespace

class CashierFramesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // LOADSELECTOUT, its reply's rows (under "content") matched to the goods by name.
    void soldOut_load()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        stage.cashier.setReply(u"LOADSELECTOUT"_s,
                               FakeReply::ok(Json::array({{{"itemName", "米饭"}, {"currentNum", "2"}},
                                                          {{"itemName", "宫保鸡丁"}, {"currentNum", 5.0}},
                                                          {{"itemName", "不存在"}, {"currentNum", 1}},
                                                          7})));
        auto *page = stage.open<KdsSoldOutController>(routes::kdsCommodityStock);
        QVERIFY(page);
        page->addGoods(3);
        awaitTask(page->getSelectOut());
        KDS_VERIFY_GOLDEN(u"cashier_frames_sold_out_load"_s,
                          (Json{{"sent", stage.sent({u"LOADSELECTOUT"_s})}, {"screen", soldOutScreen(*page)}}));
    }

    // A reply whose data is the list itself, and one that holds no list (the working list stays).
    void soldOut_loadDataForms()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        auto *page = stage.open<KdsSoldOutController>(routes::kdsCommodityStock);
        QVERIFY(page);
        Json screens = Json::array();
        FakeReply list = FakeReply::ok();
        list.data = Json::array({{{"itemName", "豆浆"}, {"currentNum", 4}}});
        FakeReply noList = FakeReply::ok();
        noList.data = Json{{"content", {{"itemName", "米饭"}}}};
        for (const FakeReply &reply : {list, noList}) {
            stage.cashier.setReply(u"LOADSELECTOUT"_s, reply);
            awaitTask(page->getSelectOut());
            screens.push_back(soldOutScreen(*page));
        }
        KDS_VERIFY_GOLDEN(u"cashier_frames_sold_out_load_forms"_s, screens);
    }

    // SAVESELECTOUT with every entry, then DELECTSELECTOUT for one entry and for the rest.
    void soldOut_saveAndDelete()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        auto *page = stage.open<KdsSoldOutController>(routes::kdsCommodityStock);
        QVERIFY(page);
        Json screens = Json::array();
        page->addGoods(0);
        page->addGoods(0);
        page->addGoods(1);
        page->editQuantity(1, u"6.0"_s);
        awaitTask(page->saveGoods());
        screens.push_back(Json{{"notice", noticeOf(stage.rig)}, {"screen", soldOutScreen(*page)}});
        page->addGoods(1);
        page->addGoods(2);
        page->addGoods(0);
        awaitTask(page->oneDelete(1));
        screens.push_back(Json{{"notice", noticeOf(stage.rig)}, {"screen", soldOutScreen(*page)}});
        awaitTask(page->allDelete());
        screens.push_back(Json{{"notice", noticeOf(stage.rig)}, {"screen", soldOutScreen(*page)}});
        KDS_VERIFY_GOLDEN(
            u"cashier_frames_sold_out_save_delete"_s,
            (Json{{"sent", stage.sent({u"SAVESELECTOUT"_s, u"DELECTSELECTOUT"_s})}, {"screens", screens}}));
    }

    // A refused save keeps the list and shows the cashier's reason from the reply's data.
    void soldOut_saveRefused()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        FakeReply refusal = FakeReply::refuse(QString(), FakeReply::MessageAt::nowhere);
        refusal.data = Json{{"content", {{"errMsg", "库存锁定"}}}};
        stage.cashier.setReply(u"SAVESELECTOUT"_s, refusal);
        auto *page = stage.open<KdsSoldOutController>(routes::kdsCommodityStock);
        QVERIFY(page);
        page->addGoods(1);
        awaitTask(page->saveGoods());
        KDS_VERIFY_GOLDEN(u"cashier_frames_sold_out_save_refused"_s,
                          (Json{{"sent", stage.sent({u"SAVESELECTOUT"_s})},
                                {"notice", noticeOf(stage.rig)},
                                {"screen", soldOutScreen(*page)}}));
    }

    // SEARCHSELECTOUT with the trimmed key; the reply's goods (entries that are not maps left out) on the grid.
    void soldOut_search()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        stage.cashier.setReply(
            u"SEARCHSELECTOUT"_s,
            FakeReply::ok(Json::array({{{"spuId", "S9"},
                                        {"itemName", "酸梅汤"},
                                        {"cateId", 12},
                                        {"cateName", "饮品"},
                                        {"soldoutStatus", 2},
                                        {"currentNum", "3"}},
                                       "x",
                                       {{"spuId", 10}, {"itemName", "绿豆汤"}, {"soldoutStatus", "1"}},
                                       {{"itemName", nullptr}, {"currentNum", 2.5}}})));
        auto *page = stage.open<KdsSoldOutController>(routes::kdsCommodityStock);
        QVERIFY(page);
        page->setSearchText(u" 汤 "_s);
        awaitTask(page->searchData());
        page->addGoods(0);
        KDS_VERIFY_GOLDEN(u"cashier_frames_sold_out_search"_s,
                          (Json{{"sent", stage.sent({u"SEARCHSELECTOUT"_s})}, {"screen", soldOutScreen(*page)}}));
    }

    // UPDATESYSSETTING for the next-day box: accepted on, then refused off (the box goes back on).
    void soldOut_recoverNextDay()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        auto *page = stage.open<KdsSoldOutController>(routes::kdsCommodityStock);
        QVERIFY(page);
        Json screens = Json::array();
        awaitTask(page->recoverToggled());
        screens.push_back(soldOutScreen(*page));
        stage.cashier.setReply(u"UPDATESYSSETTING"_s, FakeReply::refuse(u"无权限"_s));
        awaitTask(page->recoverToggled());
        screens.push_back(soldOutScreen(*page));
        KDS_VERIFY_GOLDEN(u"cashier_frames_sold_out_recover"_s,
                          (Json{{"sent", stage.sent({u"UPDATESYSSETTING"_s})},
                                {"notice", noticeOf(stage.rig)},
                                {"screens", screens}}));
    }

    // TAKEQUEUENUM from the kiosk: a ticket taken, then a refusal with the cashier's message.
    void takeNumber()
    {
        FrameStage stage(SysModelType::tn, u"TN"_s);
        QVERIFY(stage.ready);
        stage.rig.router->go(routes::kdsTakeNumber);
        stage.rig.settle();
        auto *kiosk = qobject_cast<TnTakeNumberController *>(stage.rig.router->current()->controller());
        QVERIFY(kiosk);
        Json screens = Json::array();
        for (const FakeReply &reply : {FakeReply::ok(Json{{"queueNo", "A12"}}), FakeReply::refuse(u"今日已满"_s)}) {
            stage.cashier.setReply(u"TAKEQUEUENUM"_s, reply);
            kiosk->setPersons(u" 04 "_s);
            kiosk->setPhone(u" 13812345678 "_s);
            kiosk->takeNumber();
            QTRY_VERIFY_WITH_TIMEOUT(!kiosk->loading(), 5000);
            screens.push_back(Json{{"successText", kiosk->successText()},
                                   {"errorText", kiosk->errorText()},
                                   {"persons", kiosk->persons()},
                                   {"phone", kiosk->phone()}});
        }
        KDS_VERIFY_GOLDEN(u"cashier_frames_take_number"_s,
                          (Json{{"sent", stage.sent({u"TAKEQUEUENUM"_s})}, {"screens", screens}}));
    }

    // ADDPRINTER and UPDATEPRINTER from the Wi-Fi and the Bluetooth forms, new and edited (the given map's id
    // as it came); an accepted save closes the form.
    void printerForms_data()
    {
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<std::optional<Json>>("given");
        QTest::addColumn<QString>("golden");
        QTest::newRow("wifi added") << false << std::optional<Json>() << u"cashier_frames_printer_wifi_add"_s;
        QTest::newRow("wifi edited")
            << false
            << std::optional(Json{{"id", 7}, {"name", "前台"}, {"ip", "10.0.0.8"}, {"port", 9101}, {"deviceId", "D7"}})
            << u"cashier_frames_printer_wifi_update"_s;
        QTest::newRow("bluetooth added") << true << std::optional<Json>() << u"cashier_frames_printer_bt_add"_s;
        QTest::newRow("bluetooth edited")
            << true << std::optional(Json{{"id", "P2"}, {"name", "蓝牙"}, {"address", "AA:BB:CC:DD:EE:01"}})
            << u"cashier_frames_printer_bt_update"_s;
    }
    void printerForms()
    {
        QFETCH(bool, bluetooth);
        QFETCH(std::optional<Json>, given);
        QFETCH(QString, golden);
        FrameStage stage;
        QVERIFY(stage.ready);
        auto *form = stage.openOverPrinters<CashierPrinterFormController>(
            bluetooth ? routes::kdsPrinterBluetooth : routes::kdsPrinterWifi,
            given ? QVariant::fromValue(*given) : QVariant());
        QVERIFY(form);
        Json shown = Json::object();
        for (const char *key : {"name", "ip", "port", "deviceId", "mac"})
            shown[key] = form->fieldText(QString::fromLatin1(key));
        form->infoForm()->edit(u"name"_s, u" 吧台 "_s);
        if (bluetooth) {
            form->detailForm()->edit(u"mac"_s, u"11:22:33:44:55:66"_s);
        } else {
            form->detailForm()->edit(u"ip"_s, u"192.168.1.30"_s);
            form->detailForm()->edit(u"port"_s, u"9102"_s);
            form->extraForm()->edit(u"deviceId"_s, u" K1 "_s);
        }
        form->save();
        QTRY_VERIFY_WITH_TIMEOUT(stage.rig.router->current()->location() == routes::kdsPrinterDevice, 5000);
        KDS_VERIFY_GOLDEN(golden,
                          (Json{{"given", shown},
                                {"sent", stage.sent({u"ADDPRINTER"_s, u"UPDATEPRINTER"_s})},
                                {"notice", noticeOf(stage.rig)}}));
    }

    // An edited printer that the cashier refuses: its message shows and the form stays.
    void printerForm_refused()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        stage.cashier.setReply(u"UPDATEPRINTER"_s, FakeReply::refuse(u"名称重复"_s));
        auto *form = stage.openOverPrinters<CashierPrinterFormController>(
            routes::kdsPrinterWifi, QVariant::fromValue(Json{{"id", "W1"}, {"name", "前台"}, {"ip", "10.0.0.8"}}));
        QVERIFY(form);
        form->save();
        QTRY_VERIFY_WITH_TIMEOUT(!form->busy() && !stage.cashier.requests(u"UPDATEPRINTER"_s).isEmpty(), 5000);
        QCOMPARE(stage.rig.router->current()->controller(), form);
        KDS_VERIFY_GOLDEN(u"cashier_frames_printer_refused"_s,
                          (Json{{"sent", stage.sent({u"UPDATEPRINTER"_s})}, {"notice", noticeOf(stage.rig)}}));
    }

    // SCANBLUETOOTH from the Bluetooth form: done, then refused.
    void scanFromTheForm()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        auto *form = stage.openOverPrinters<CashierPrinterFormController>(routes::kdsPrinterBluetooth);
        QVERIFY(form);
        const Json notices = stage.noticesAfterEach(
            u"SCANBLUETOOTH"_s, {FakeReply::ok(), FakeReply::refuse(u"蓝牙未开启"_s)}, [form] { form->scan(); },
            [form] { return !form->busy(); });
        KDS_VERIFY_GOLDEN(u"cashier_frames_scan_form"_s,
                          (Json{{"sent", stage.sent({u"SCANBLUETOOTH"_s})}, {"notices", notices}}));
    }

    // SCANBLUETOOTH from the printer edit page: the devices of the reply's data in the pick dialog (a list, or
    // a map's "devices" else "list"; a device's "mac" else its "address"), the one picked into the form.
    void scanFromTheEditPage_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("golden");
        QTest::newRow("devices") << Json{{"devices",
                                          {{{"name", "BT-58"}, {"mac", "AA:BB:CC:DD:EE:01"}},
                                           "x",
                                           {{"address", "11:22:33:44:55:66"}, {"mac", nullptr}},
                                           {{"name", 5}, {"mac", 12}}}}}
                                 << u"cashier_frames_scan_edit_devices"_s;
        QTest::newRow("list") << Json{{"list", {{{"name", "KP"}, {"address", "AA:00:00:00:00:02"}}}}}
                              << u"cashier_frames_scan_edit_list"_s;
        QTest::newRow("data a list") << Json::array({{{"name", "P"}, {"mac", "AA:00:00:00:00:03"}}})
                                     << u"cashier_frames_scan_edit_data_list"_s;
    }
    void scanFromTheEditPage()
    {
        QFETCH(Json, data);
        QFETCH(QString, golden);
        FrameStage stage;
        QVERIFY(stage.ready);
        FakeReply reply = FakeReply::ok();
        reply.data = data;
        PrinterEditController *edit = stage.scanOnTheEditPage(reply);
        QVERIFY(edit);
        QTRY_VERIFY_WITH_TIMEOUT(
            stage.rig.dialogs.current()
                && qobject_cast<PrinterPickController *>(stage.rig.dialogs.current()->controller()),
            5000);
        auto *picker = qobject_cast<PrinterPickController *>(stage.rig.dialogs.current()->controller());
        const Json rows = snapshotValue(picker->rows());
        picker->pick(int(rows.size()) - 1);
        QTRY_VERIFY_WITH_TIMEOUT(!stage.rig.dialogs.current(), 5000);
        const FormRow *mac = edit->linkForm()->row(u"mac"_s);
        QVERIFY(mac);
        KDS_VERIFY_GOLDEN(golden,
                          (Json{{"sent", stage.sent({u"SCANBLUETOOTH"_s})}, {"offered", rows}, {"picked", mac->text}}));
    }

    // A scan the cashier refuses offers nothing; an answer without devices says none were found (a "devices" that
    // is no list hides the "list" beside it).
    void scanFromTheEditPage_nothingOffered()
    {
        Json notices = Json::array();
        FakeReply devicesNoList = FakeReply::ok();
        devicesNoList.data = Json{{"devices", "none"}, {"list", {{{"name", "KP"}, {"address", "AA:00:00:00:00:02"}}}}};
        for (const FakeReply &reply : {FakeReply::refuse(u"蓝牙未开启"_s), FakeReply::ok(), devicesNoList}) {
            FrameStage stage;
            QVERIFY(stage.ready);
            QVERIFY(stage.scanOnTheEditPage(reply));
            QTRY_VERIFY_WITH_TIMEOUT(
                !stage.cashier.requests(u"SCANBLUETOOTH"_s).isEmpty() && !noticeOf(stage.rig).isEmpty(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!stage.rig.dialogs.current(), 5000);
            notices.push_back(noticeOf(stage.rig));
        }
        KDS_VERIFY_GOLDEN(u"cashier_frames_scan_edit_nothing"_s, notices);
    }

    // KDSITEMSET from the dish settings screen: every dish as the cashier sent it (every key, numbers and texts
    // as they came) with this display's switch and minutes, and the device; accepted, then refused.
    void dishScope_save()
    {
        FrameStage stage;
        QVERIFY(stage.ready);
        stage.rig.state.updateComSkuList(
            {ItemSku::fromMap(Json::parse(R"({"id":"K1","spuId":"P1","itemId":"I1","itemName":"宫保鸡丁",)"
                                          R"("itemCode":"RC01","cateId":3,"timeout":10,"price":38.5,"isShow":false,)"
                                          R"("tags":["辣",1],"spec":{"size":"大","n":null},"devName":"热菜档口"})")),
             ItemSku::fromMap(Json::parse(R"({"spuId":"P2","itemId":"I2","itemName":"鱼香肉丝","cateId":"3",)"
                                          R"("outTime":99,"timeout":"7"})")),
             ItemSku::fromMap(Json::parse(R"({"spuId":3,"itemId":null,"itemName":"拍黄瓜","cateId":4})"))});
        stage.rig.state.updateKdsDeviceItems({KdsDeviceItem::fromMap(Json{{"itemId", "I1"}, {"timeout", 20}})});
        stage.rig.state.updateCategoryList({Category{u"3"_s, u"热菜"_s, {}, {}}, Category{u"4"_s, u"凉菜"_s, {}, {}}});
        stage.rig.openDatabase();
        auto *page = stage.open<KdsSkuItemSetController>(routes::kdsSkuItemSet);
        QVERIFY(page);
        page->toggle(1);
        QVERIFY(page->typeMinutes(0, u"12"_s));
        const Json notices = stage.noticesAfterEach(
            u"KDSITEMSET"_s, {FakeReply::ok(), FakeReply::refuse(u"设备不存在"_s)}, [page] { page->save(); },
            [page] { return !page->saving(); });
        KDS_VERIFY_GOLDEN(u"cashier_frames_dish_scope"_s,
                          (Json{{"sent", stage.sent({u"KDSITEMSET"_s})}, {"notices", notices}}));
    }
};

KDS_TEST_CLASS(CashierFramesTest)
#include "cashier_frames_test.moc"
