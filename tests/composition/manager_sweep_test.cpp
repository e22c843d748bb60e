// The manager's screens as a person goes through them, in a shown window over the production assembly: every
// entry of the side drawer opened and left, every dialog of the printer, template, print-job, settings, scope,
// history, sold-out, operations and item-trace screens opened and closed, a printer edited twice in a row, the
// template editor's picture chooser and both of its exits, and the served-dish history through an undo and a
// change of grouping, and every primary action tapped twice 80 ms apart as a wet finger does. Any QML warning,
// error notice, crash record (a crash file or the crash handler's notice) or uncaught error fails the step; run
// under the sanitizers (scripts/sanitize.sh) any report does too.
#include "await.h"
#include "core/router/route_paths.h"
#include "core/ui/file_picker.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/printing/printer_status_provider.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "fake_printer/fake_network_printer.h"
#include "features/history/kds_history_controller.h"
#include "features/item_trace/kds_item_trace_controller.h"
#include "features/ops/ops_assistant_controller.h"
#include "features/printers/printer_device_controller.h"
#include "features/printers/printer_edit_controller.h"
#include "features/printjobs/print_job_list_controller.h"
#include "features/scope/kds_scope_switch_controller.h"
#include "features/scope/kds_sku_item_set_controller.h"
#include "features/settings/kds_settings_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/soldout/kds_sold_out_controller.h"
#include "features/templates/template_editor_controller.h"
#include "features/templates/template_list_controller.h"
#include "link/cashier_messages.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_handler.h"
#include "printer_fakes/printer_scenes.h"
#include "records/kds_database.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// A step of the sweep: what fails in it ends the test function there.
#define SWEEP_STEP(step)                                                                                               \
    do {                                                                                                               \
        step;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace {

template <typename C> C *currentController(kdstest::ShellRig &rig)
{
    RoutePage *page = rig.router->current();
    return page ? qobject_cast<C *>(page->controller()) : nullptr;
}

bool isShownItem(const QQuickItem *item)
{
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0.0)
            return false;
    return true;
}

// A PNG file's chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    const QByteArray covered = type + data;
    for (const char byte : covered) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray out;
    const auto be32 = [&out](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    be32(quint32(data.size()));
    out += type + data;
    be32(crc);
    return out;
}

// The head of a PNG of the size given: enough for a reader to tell its size, nothing to decode.
QByteArray pngHead(quint32 width, quint32 height)
{
    QByteArray ihdr;
    for (const quint32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xff));
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", {}) + pngChunk("IEND", {});
}

} // namespace

// One manager's session: the production assembly in a shown window, the crash handler recording into a folder
// of its own.
class Session
{
public:
    Session()
        : stage(rig, QSize(1280, 720))
    {
        merrow::CrashFileWriter::resetForTests();
        merrow::CrashHandler::setBaseDir(m_crashes.path());
        merrow::CrashFileWriter::cachePaths(m_crashes.path());
        merrow::CrashHandler::install();
        merrow::CrashHandler::setStarted(true);
        rig.router->installCrashHooks();
        if (stage.window()) {
            merrow::CrashHandler::attachEngine(qmlEngine(stage.window()));
            stage.window()->show();
        }
        rig.setMode(SysModelType::kds, u"KDS"_s);
        rig.setAuthenticated(true);
        rig.setConnected(true);
        rig.setStaff(u"1001"_s, u"演示员工"_s);
        KdsConfig config = rig.config->state();
        config.deviceId = u"DEV1"_s;
        config.savedPassword = u"123456"_s;
        rig.config->setState(config);
        rig.state.updateStore(StoreInfo::fromMap(Json{{"storeSysCode", "ST9"}}));
        rig.openDatabase();
    }
    ~Session()
    {
        // Off the printer pages first: their pollers would start queries while the clock runs on, and a query
        // still connecting when the session goes would resume in the next one.
        rig.router->go(routes::kdsAbout);
        rig.drain();
        merrow::CrashFileWriter::resetForTests();
    }

    // Lets the step settle, draws it, and fails on what it left behind. An error notice is a failure unless the
    // step expects one.
    void check(const QString &step, bool errorNoticeExpected = false)
    {
        rig.settle();
        stage.grab();
        rig.settle();
        QVERIFY2(stage.error().isEmpty(), qPrintable(step + u": "_s + stage.error()));
        QVERIFY2(rig.uncaught.isEmpty(), qPrintable(step + u": "_s + rig.uncaught.join(u'\n')));
        const QStringList crashes = QDir(m_crashes.filePath(u"crashes"_s)).entryList({u"crash_*"_s}, QDir::Files);
        QVERIFY2(crashes.isEmpty(), qPrintable(step + u": crash files "_s + crashes.join(u", "_s)));
        QVERIFY2(!merrow::CrashHandler::currentNotice(), qPrintable(step + u": the crash notice is shown"_s));
        if (!errorNoticeExpected)
            QVERIFY2(!rig.dialogs.isNoticeShown() || !rig.dialogs.noticeIsError(),
                     qPrintable(step + u": error notice "_s + rig.dialogs.noticeText()));
    }

    // The shown items with this object name.
    QList<QQuickItem *> shown(const QString &name) const
    {
        QList<QQuickItem *> items;
        for (QObject *object : stage.find(name))
            if (auto *item = qobject_cast<QQuickItem *>(object); item && isShownItem(item))
                items.append(item);
        return items;
    }

    // A tap in the middle of the shown item with this name (the first of them), once the screen has settled; one
    // scrolled out of the window is pressed as its tap would.
    bool tap(const QString &name, int which = 0)
    {
        rig.waitForTaps();
        const QList<QQuickItem *> items = shown(name);
        if (which >= items.size())
            return false;
        QQuickItem *item = items.at(which);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (QRectF(QPointF(0, 0), QSizeF(stage.window()->size())).contains(centre))
            QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        else
            QMetaObject::invokeMethod(item, "clicked");
        return true;
    }

    // A double tap on the shown item with this name (ShellStage::doubleTap).
    bool doubleTap(const QString &name, const std::function<bool()> &ended, QPointF at)
    {
        rig.waitForTaps();
        return stage.doubleTap(shown(name).value(0), ended, at);
    }

    // Opens a dialog and closes it: a dialog must show, and go when pressed away (its first button, the
    // cancel of every confirmation, or a tap outside when it has no button).
    void openAndClose(const QString &step, const std::function<void()> &open)
    {
        const int before = rig.dialogs.openCount();
        open();
        rig.settle();
        QTRY_VERIFY2(rig.dialogs.openCount() > before, qPrintable(step + u": no dialog"_s));
        SWEEP_STEP(check(step + u" (open)"_s));
        DialogRequest *dialog = rig.dialogs.current();
        if (dialog->buttonTexts().isEmpty())
            dialog->dismiss();
        else
            dialog->answer(0);
        QTRY_COMPARE(rig.dialogs.openCount(), before);
        check(step + u" (closed)"_s);
    }

    // The printer stored and the printer page opened over the board, its printers loaded.
    PrinterDeviceController *openPrinterPage(const Printer &printer)
    {
        (void)kdstest::awaitTask(rig.container.database().insertPrinter(printer));
        rig.router->go(routes::kdsNormalMode);
        rig.router->push(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        if (page && !QTest::qWaitFor([page] { return !page->local().isEmpty(); }))
            return nullptr;
        return page;
    }

    kdstest::ShellRig rig;
    kdstest::ShellStage stage;
    // The peers a step talks to, alive as long as the session.
    kdstest::FakeCashier cashier{rig.clock};
    std::vector<std::unique_ptr<kdstest::FakeNetworkPrinter>> printers;
    // A printer of this process, listening; null when it could not listen.
    kdstest::FakeNetworkPrinter *listeningPrinter()
    {
        printers.push_back(std::make_unique<kdstest::FakeNetworkPrinter>());
        return printers.back()->listen() ? printers.back().get() : nullptr;
    }

private:
    QTemporaryDir m_crashes;
};

// A primary action of a manager screen: the screen made ready for it, its button, when its outcome shows, what it
// sends or stores (counted), and what a double tap on it may leave: as many dialogs and notices as one tap,
// the display where one tap takes it.
struct DoubleTapCase
{
    QString name;
    std::function<bool(Session &)> open;
    QString button;
    std::function<bool(Session &)> ended;
    std::function<qsizetype(Session &)> done;
    int dialogs = 0;
    int notices = 1;
    QString location;
    // Where on the button the finger lands (a fraction of its width and height).
    QPointF at = QPointF(0.5, 0.5);
    // The dialogs still open once its outcome shows: those it opened unless told (a wait that closes by itself).
    int leftOpen = -1;
};

qsizetype logged(Session &s, const QString &text)
{
    return s.rig.logs->matching(text).size();
}

bool noticeShown(Session &s)
{
    return s.rig.dialogs.isNoticeShown();
}

// The store's goods, categories and tables as a login brought them; the cashier connected and answering the
// command given, when one is.
bool atTheStore(Session &s, const QString &answered = {})
{
    kdstest::FakeRestaurant restaurant(s.rig.clock);
    s.rig.setStore(restaurant.baseData());
    if (answered.isEmpty())
        return true;
    s.cashier.setReply(answered, kdstest::FakeReply::ok());
    return s.rig.connectCashier(s.cashier);
}

// The screen pushed over the board, as the drawer opens it; false when it did not open.
bool overTheBoard(Session &s, const QString &route)
{
    s.rig.router->go(routes::kdsNormalMode);
    s.rig.router->push(route);
    s.rig.settle();
    return s.rig.router->currentLocation() == route;
}

// The printer page over one stored printer (a network one on a printer of this process, or a driver one).
PrinterDeviceController *printerPageOver(Session &s, bool network)
{
    const QString id = u"ST9KDSDEV1@1"_s;
    if (network) {
        kdstest::FakeNetworkPrinter *at = s.listeningPrinter();
        return at ? s.openPrinterPage(kdstest::networkPrinter(id, u"后厨"_s, *at)) : nullptr;
    }
    Printer p;
    p.id = id;
    p.name = u"前台"_s;
    p.linkType = PrinterLinkType::drive;
    p.printerTypes = {u"kitchen"_s};
    return s.openPrinterPage(p);
}

const QList<DoubleTapCase> &doubleTapCases()
{
    static const QList<DoubleTapCase> cases = {
        {u"printer form 保存, edit"_s,
         [](Session &s) {
             if (!printerPageOver(s, true) || !s.tap(u"editButton"_s))
                 return false;
             s.rig.settle();
             return currentController<PrinterEditController>(s.rig) != nullptr;
         },
         u"printerSaveTop"_s, [](Session &s) { return currentController<PrinterDeviceController>(s.rig) != nullptr; },
         [](Session &s) { return logged(s, u"[打印机] 更新成功"_s); }, 0, 1, routes::kdsPrinterDevice},
        {u"printer form 保存, add"_s,
         [](Session &s) {
             PrinterDeviceController *page = printerPageOver(s, false);
             kdstest::FakeNetworkPrinter *at = s.listeningPrinter();
             if (!page || !at)
                 return false;
             page->addPrinter();
             s.rig.settle();
             auto *edit = currentController<PrinterEditController>(s.rig);
             if (!edit)
                 return false;
             edit->infoForm()->edit(u"name"_s, u"后厨"_s);
             edit->linkForm()->edit(u"address"_s, at->host());
             edit->linkForm()->edit(u"port"_s, QString::number(at->port()));
             edit->togglePurpose(u"kitchen"_s);
             return true;
         },
         u"printerSaveTop"_s, [](Session &s) { return currentController<PrinterDeviceController>(s.rig) != nullptr; },
         [](Session &s) { return kdstest::awaitTask(s.rig.container.database().getPrinters()).size() - 1; }, 0, 1,
         routes::kdsPrinterDevice},
        {u"printer page 测试打印"_s, [](Session &s) { return printerPageOver(s, true) != nullptr; },
         // Its countdown shows while the ticket goes out.
         u"testPrintButton"_s, &noticeShown, [](Session &s) { return s.printers.back()->tickets().size(); }, 1, 1,
         routes::kdsPrinterDevice, QPointF(0.5, 0.5), 0},
        {u"printer page 打印任务"_s, [](Session &s) { return printerPageOver(s, false) != nullptr; },
         u"printJobsButton"_s, [](Session &s) { return s.rig.router->currentLocation() == routes::kdsPrintJobList; },
         [](Session &s) { return qsizetype(s.rig.router->depth() - 2); }, 0, 0, routes::kdsPrintJobList},
        {u"template editor 保存"_s,
         [](Session &s) {
             if (!overTheBoard(s, routes::kdsPrintTemplate))
                 return false;
             auto *list = currentController<TemplateListController>(s.rig);
             if (!list || list->cards().isEmpty())
                 return false;
             list->openTemplate(list->cards().first().toMap().value(u"id"_s).toString());
             s.rig.settle();
             return list->editor() != nullptr;
         },
         u"editorAction2"_s,
         [](Session &s) {
             auto *list = currentController<TemplateListController>(s.rig);
             return list && !list->editor() && !list->saveEdit()->busy();
         },
         // On the right of 保存, where the list's restore-all icon is.
         nullptr, 0, 0, routes::kdsPrintTemplate, QPointF(0.9, 0.5)},
        {u"分类定位 保存"_s, [](Session &s) { return atTheStore(s) && overTheBoard(s, routes::kdsCategorySet); },
         u"saveButton"_s, &noticeShown, [](Session &s) { return logged(s, u"[KDS] 该设备显示分类"_s); }, 0, 1,
         routes::kdsCategorySet},
        {u"桌台定位 保存"_s, [](Session &s) { return atTheStore(s) && overTheBoard(s, routes::kdsTableSlabSet); },
         u"saveButton"_s, &noticeShown, [](Session &s) { return logged(s, u"[KDS] 该设备显示桌台"_s); }, 0, 1,
         routes::kdsTableSlabSet},
        {u"菜品设置 保存"_s,
         [](Session &s) { return atTheStore(s, u"KDSITEMSET"_s) && overTheBoard(s, routes::kdsSkuItemSet); },
         u"saveButton"_s, &noticeShown, [](Session &s) { return s.cashier.requests(u"KDSITEMSET"_s).size(); }, 0, 1,
         routes::kdsSkuItemSet},
        {u"商品沽清 保存"_s,
         [](Session &s) {
             if (!atTheStore(s, u"SAVESELECTOUT"_s) || !overTheBoard(s, routes::kdsCommodityStock))
                 return false;
             auto *page = currentController<KdsSoldOutController>(s.rig);
             if (!page || page->tiles().isEmpty())
                 return false;
             page->addGoods(0);
             return page->working().size() == 1;
         },
         u"saveButton"_s, &noticeShown, [](Session &s) { return s.cashier.requests(u"SAVESELECTOUT"_s).size(); }, 0, 1,
         routes::kdsCommodityStock},
        {u"系统设置 保存"_s,
         [](Session &s) {
             if (!overTheBoard(s, routes::kdsSettings))
                 return false;
             auto *settings = currentController<KdsSettingsController>(s.rig);
             if (!settings)
                 return false;
             for (QObject *o : settings->sections())
                 if (auto *form = qobject_cast<FormModel *>(o); form && form->row(u"SERVER_PORT"_s))
                     form->edit(u"SERVER_PORT"_s, u"10003"_s);
             return true;
         },
         u"settingsSave"_s, &noticeShown, nullptr, 0, 1, routes::kdsSettings},
        {u"打印任务 清空"_s, [](Session &s) { return overTheBoard(s, routes::kdsPrintJobList); }, u"printJobClear"_s,
         [](Session &s) { return s.rig.dialogs.openCount() > 0; }, nullptr, 1, 0, routes::kdsPrintJobList},
        {u"运维助手 上传日志"_s, [](Session &s) { return overTheBoard(s, routes::kdsOps); }, u"opsUpload"_s,
         [](Session &s) { return s.rig.dialogs.openCount() > 0; }, nullptr, 1, 0, routes::kdsOps},
    };
    return cases;
}

class ManagerSweepTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }
    void cleanup() { FilePicker::setDialogSourcesForTests({}); }

    // Each entry of the kitchen board's drawer opens its screen, which the back arrow leaves.
    void drawerEntries()
    {
        Session s;
        s.rig.router->go(routes::kdsNormalMode);
        SWEEP_STEP(s.check(u"board"_s));
        AppDrawerController *drawer = s.stage.openDrawer();
        QVERIFY(drawer);
        const int entries = int(drawer->entries().size());
        QVERIFY(entries > 5);
        for (int i = 0; i < entries; ++i) {
            drawer = s.stage.openDrawer();
            QVERIFY(drawer);
            const QString route = drawer->entries().at(i).toMap().value(u"route"_s).toString();
            drawer->activate(i);
            s.rig.settle();
            QTRY_COMPARE(s.rig.router->currentLocation(), route);
            SWEEP_STEP(s.check(u"drawer → "_s + route));
            QVERIFY(s.rig.router->pop());
            SWEEP_STEP(s.check(u"back from "_s + route));
            QCOMPARE(s.rig.router->currentLocation(), routes::kdsNormalMode);
        }
    }

    // The printer pages: a printer edited twice in a row through the pages as shown, every dialog of the
    // management page, the form's refusals under its fields, and the status pollers stopping with the page.
    void printers()
    {
        Session s;
        // The printers the page asks live in this process, so nothing else on the machine answers.
        kdstest::FakeNetworkPrinter first;
        kdstest::FakeNetworkPrinter second;
        QVERIFY(first.listen());
        QVERIFY(second.listen());
        const Printer p = kdstest::networkPrinter(u"ST9KDSDEV1@1"_s, u"演示厨房打印机"_s, first);
        PrinterDeviceController *page = s.openPrinterPage(p);
        QVERIFY(page);
        QCOMPARE(page->local().size(), 1);
        SWEEP_STEP(s.check(u"printer page loaded"_s));
        // The name in full on entering the page, not cut to a few characters (checked after the edits).
        const QList<QQuickItem *> names = s.shown(u"printerName"_s);
        QCOMPARE(names.size(), 1);
        const bool elidedOnEntry = names.first()->property("truncated").toBool();
        for (const int port : {int(second.port()), int(first.port())}) {
            QVERIFY(s.tap(u"editButton"_s));
            s.rig.settle();
            auto *edit = currentController<PrinterEditController>(s.rig);
            QVERIFY2(edit, "the edit page did not open");
            SWEEP_STEP(s.check(u"edit page"_s));
            QCOMPARE(edit->fieldText(u"name"_s), p.name);
            edit->linkForm()->edit(u"port"_s, QString::number(port));
            edit->stepCopies(u"kitchen"_s, 1);
            SWEEP_STEP(s.check(u"edit page changed"_s));
            QVERIFY(s.tap(u"printerSaveTop"_s));
            QTRY_VERIFY(currentController<PrinterDeviceController>(s.rig) == page);
            QTRY_COMPARE(page->local().first().port, std::optional<qint64>(port));
            QCOMPARE(page->local().first().id, p.id);
            SWEEP_STEP(s.check(u"saved"_s));
        }
        QVERIFY2(!elidedOnEntry, "the printer's name was elided on entering the page");

        // The pollers rest while another page is on top, and run again when the page is back.
        QVERIFY(s.rig.container.printerStatus().isPolling());
        page->openTemplates();
        SWEEP_STEP(s.check(u"templates over the printer page"_s));
        QVERIFY(!s.rig.container.printerStatus().isPolling());
        QVERIFY(s.rig.router->pop());
        SWEEP_STEP(s.check(u"back on the printer page"_s));
        QVERIFY(s.rig.container.printerStatus().isPolling());

        SWEEP_STEP(s.openAndClose(u"delete printer"_s, [&] { page->deletePrinter(0); }));
        SWEEP_STEP(s.openAndClose(u"printer console password"_s, [&] { page->openConsole(0); }));

        // The form refuses letters in the port and the paper feed, and bounds the name.
        page->addPrinter();
        s.rig.settle();
        auto *edit = currentController<PrinterEditController>(s.rig);
        QVERIFY(edit);
        SWEEP_STEP(s.check(u"add printer"_s));
        edit->infoForm()->edit(u"name"_s, QString(5000, u'名'));
        QCOMPARE(edit->fieldText(u"name"_s).size(), 32);
        edit->linkForm()->edit(u"address"_s, u"127.0.0.1"_s);
        edit->linkForm()->edit(u"port"_s, u"abc"_s);
        edit->optionsForm()->edit(u"paperFeed"_s, u"abc"_s);
        edit->save();
        s.rig.settle();
        QCOMPARE(edit->linkForm()->row(u"port"_s)->error, u"请输入整数"_s);
        QCOMPARE(edit->optionsForm()->row(u"paperFeed"_s)->error, u"请输入整数"_s);
        QCOMPARE(currentController<PrinterEditController>(s.rig), edit);
        SWEEP_STEP(s.check(u"refused form"_s));
        QVERIFY(s.rig.router->pop());
        SWEEP_STEP(s.check(u"back from the form"_s));

        // Leaving the page stops the pollers for good: no more status queries, on whatever page shows.
        const auto queries = [&s] { return s.rig.logs->matching(u"[printerStatus] 轮询查询"_s).size(); };
        const qsizetype polled = queries();
        s.rig.clock.advance(PrinterStatusNotifier::kPollMs);
        s.rig.settle();
        QTRY_VERIFY(queries() > polled);
        QVERIFY(s.rig.router->pop());
        SWEEP_STEP(s.check(u"left the printer page"_s));
        QVERIFY(!s.rig.container.printerStatus().isPolling());
        QVERIFY(!s.rig.container.bluetoothPrinterStatus().isPolling());
        const qsizetype left = queries();
        for (int i = 0; i < 4; ++i) {
            s.rig.clock.advance(PrinterStatusNotifier::kPollMs);
            s.rig.settle();
        }
        QCOMPARE(queries(), left);
    }

    // The templates: the list's dialogs, the editor with the picture chooser (shown, failing to load, refusing
    // pictures) and both of its exits.
    void templates()
    {
        Session s;
        s.rig.router->go(routes::kdsNormalMode);
        s.rig.router->push(routes::kdsPrintTemplate);
        auto *list = currentController<TemplateListController>(s.rig);
        QVERIFY(list);
        SWEEP_STEP(s.check(u"template list"_s));
        // Two templates of one purpose, so that one may be deleted.
        list->selectTab(1);
        list->addTemplate();
        QVERIFY(list->editor());
        list->editor()->save();
        QTRY_VERIFY(!list->editor());
        SWEEP_STEP(s.check(u"template added"_s));
        QCOMPARE(list->cards().size(), 2);
        const QString id = list->cards().value(0).toMap().value(u"id"_s).toString();
        QVERIFY(!id.isEmpty());
        SWEEP_STEP(s.openAndClose(u"rename template"_s, [&] { list->renameTemplate(id); }));
        SWEEP_STEP(s.openAndClose(u"delete template"_s, [&] { list->deleteTemplate(id); }));
        SWEEP_STEP(s.openAndClose(u"restore templates"_s, [&] { list->restoreAll(); }));

        for (const QString &exit : {u"editorAction2"_s, u"editorBack"_s}) {
            list->openTemplate(id);
            s.rig.settle();
            TemplateEditorController *editor = list->editor();
            QVERIFY(editor);
            SWEEP_STEP(s.check(u"editor"_s));
            editor->setName(u"改过的名字"_s);
            // A header picture: its panel has the upload button.
            int imageChip = -1;
            const QVariantList chips = editor->property("areaChips").toList();
            for (int i = 0; i < chips.size(); ++i)
                if (chips.at(i).toMap().value(u"icon"_s).toString() == u"image"_s)
                    imageChip = i;
            QVERIFY(imageChip >= 0);
            editor->addAreaChip(imageChip);
            SWEEP_STEP(s.check(u"picture element"_s));
            SWEEP_STEP(s.openAndClose(u"template preview"_s, [&] { editor->previewPrint(); }));

            // The chooser opens as shown, and closes.
            QVERIFY(s.tap(u"uploadImage"_s));
            s.rig.settle();
            QList<FilePicker *> pickers = s.stage.window()->contentItem()->findChildren<FilePicker *>();
            for (QObject *o : s.stage.find(u"templateEditor"_s))
                pickers += o->findChildren<FilePicker *>();
            QVERIFY(!pickers.isEmpty());
            QObject *dialog = pickers.first()->dialog();
            QVERIFY2(dialog, "the picture chooser did not open");
            QTRY_VERIFY(dialog->property("visible").toBool());
            SWEEP_STEP(s.check(u"picture chooser"_s));
            QMetaObject::invokeMethod(dialog, "reject");
            SWEEP_STEP(s.check(u"picture chooser closed"_s));

            // A chooser whose QML cannot load is said so; the editor keeps its edits.
            FilePicker::setDialogSourcesForTests({QUrl(u"qrc:/qt/qml/Kds/core/ui/MissingFileDialog.qml"_s)});
            QVERIFY(s.tap(u"uploadImage"_s));
            SWEEP_STEP(s.check(u"picture chooser failing"_s, true));
            QCOMPARE(s.rig.dialogs.noticeText(), u"图片选择窗口无法打开，模板未改动"_s);
            QCOMPARE(list->editor(), editor);
            QCOMPARE(editor->nameText(), u"改过的名字"_s);
            FilePicker::setDialogSourcesForTests({});

            // Refused pictures, each with its reason.
            QTemporaryDir files;
            const auto write = [&files](const QString &name, const QByteArray &bytes, qint64 size = -1) {
                QFile f(files.filePath(name));
                if (f.open(QIODevice::WriteOnly)) {
                    f.write(bytes);
                    if (size > 0)
                        f.resize(size);
                }
                return QUrl::fromLocalFile(f.fileName());
            };
            const QList<std::pair<QUrl, QString>> refused = {
                {write(u"huge.png"_s, pngHead(20000, 20000)), u"图片尺寸过大（不超过 4096×4096 像素）"_s},
                {write(u"text.png"_s, "not a picture"), u"图片无法识别，请选择 PNG、JPG、BMP 或 GIF 图片"_s},
                {write(u"large.png"_s, pngHead(10, 10), 100 * 1024 * 1024), u"图片文件过大（不超过 2 MB）"_s},
            };
            for (const auto &[file, reason] : refused) {
                editor->imagePicked(file);
                SWEEP_STEP(s.check(u"refused "_s + file.fileName(), true));
                QCOMPARE(s.rig.dialogs.noticeText(), reason);
                QVERIFY(!s.shown(u"notice"_s).isEmpty());
            }

            // Out of the editor by 保存 or ←: the list again, nothing left behind.
            s.rig.clock.advance(3000);
            s.rig.settle();
            QVERIFY(s.tap(exit));
            QTRY_VERIFY(!list->editor());
            SWEEP_STEP(s.check(u"left the editor by "_s + exit));
            QCOMPARE(s.rig.router->currentLocation(), routes::kdsPrintTemplate);
        }
    }

    // A name stored before names were bounded: its delete confirmation keeps its buttons inside the window.
    void longName_confirmationKeepsItsButtonsOnScreen()
    {
        Session s;
        Printer p;
        p.id = u"ST9KDSDEV1@2"_s;
        p.name = QString(5000, u'长');
        p.linkType = PrinterLinkType::drive;
        p.printerTypes = {u"kitchen"_s};
        PrinterDeviceController *page = s.openPrinterPage(p);
        QVERIFY(page);
        page->deletePrinter(0);
        SWEEP_STEP(s.check(u"long confirmation"_s));
        QCOMPARE(s.rig.dialogs.openCount(), 1);
        const QRectF window(QPointF(0, 0), QSizeF(s.stage.window()->size()));
        for (const QString &name : {u"dialogButton0"_s, u"dialogButton1"_s}) {
            const QList<QQuickItem *> buttons = s.shown(name);
            QCOMPARE(buttons.size(), 1);
            const QRectF rect =
                buttons.first()->mapRectToScene(QRectF(0, 0, buttons.first()->width(), buttons.first()->height()));
            QVERIFY2(window.contains(rect), qPrintable(name + u" lies outside the window"_s));
        }
        QVERIFY(s.rig.answer(u"取消"_s));
        s.check(u"long confirmation closed"_s);
    }

    // A double tap on each primary action does what one tap does: one command to the cashier, one store, one
    // dialog or notice, and nothing of the screen that the first tap brought up (the list under a saved form, a
    // dialog under the template editor's 保存, a warning for an emptied list).
    void doubleTap_actsOnce_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < doubleTapCases().size(); ++i)
            QTest::newRow(qPrintable(doubleTapCases().at(i).name)) << i;
    }
    void doubleTap_actsOnce()
    {
        QFETCH(int, row);
        const DoubleTapCase &c = doubleTapCases().at(row);
        Session s;
        QVERIFY2(c.open(s), "the screen could not be made ready");
        SWEEP_STEP(s.check(u"ready"_s));
        const kdstest::ShownOutcomes shown(s.rig.dialogs);
        const qsizetype before = c.done ? c.done(s) : 0;
        QVERIFY2(s.doubleTap(
                     c.button, [&] { return c.ended(s); }, c.at),
                 "the first tap's outcome never showed");
        SWEEP_STEP(s.check(u"double tap"_s));
        if (c.done)
            QCOMPARE(c.done(s) - before, qsizetype(1));
        QCOMPARE(shown.dialogs(), c.dialogs);
        QCOMPARE(s.rig.dialogs.openCount(), c.leftOpen < 0 ? c.dialogs : c.leftOpen);
        QCOMPARE(shown.notices(), c.notices);
        QCOMPARE(s.rig.router->currentLocation(), c.location);
        s.rig.drain();
    }

    // A save that waits for the cashier: its button shows that it is busy, and a second tap on it sends nothing.
    void busyButton_showsIt_andTakesNoSecondTap()
    {
        Session s;
        atTheStore(s);
        s.cashier.setReply(u"KDSITEMSET"_s, kdstest::FakeReply::silent());
        QVERIFY(s.rig.connectCashier(s.cashier));
        s.rig.router->go(routes::kdsNormalMode);
        s.rig.router->push(routes::kdsSkuItemSet);
        auto *page = currentController<KdsSkuItemSetController>(s.rig);
        QVERIFY(page);
        SWEEP_STEP(s.check(u"dish settings"_s));
        QVERIFY(s.shown(u"buttonBusy"_s).isEmpty());
        QVERIFY(s.tap(u"saveButton"_s));
        QTRY_COMPARE(s.cashier.requests(u"KDSITEMSET"_s).size(), 1);
        QVERIFY(page->saving());
        SWEEP_STEP(s.check(u"saving"_s));
        QCOMPARE(s.shown(u"buttonBusy"_s).size(), 1);
        s.rig.clock.advance(80);
        QVERIFY(s.tap(u"saveButton"_s));
        QVERIFY(s.cashier.sync());
        QCOMPARE(s.cashier.requests(u"KDSITEMSET"_s).size(), 1);
        QCOMPARE(s.rig.dialogs.openCount(), 0);
        // The cashier never answers: the save runs out, says so, and the button takes taps again.
        s.rig.drain();
        SWEEP_STEP(s.check(u"ran out"_s, true));
        QVERIFY(!page->saving());
        QVERIFY(s.shown(u"buttonBusy"_s).isEmpty());
    }

    void printJobs()
    {
        Session s;
        s.rig.router->go(routes::kdsNormalMode);
        s.rig.router->push(routes::kdsPrintJobList);
        auto *jobs = currentController<PrintJobListController>(s.rig);
        QVERIFY(jobs);
        SWEEP_STEP(s.check(u"print jobs"_s));
        SWEEP_STEP(s.openAndClose(u"job retention"_s, [&] { jobs->openRetention(); }));
        SWEEP_STEP(s.openAndClose(u"clear jobs"_s, [&] { jobs->confirmClear(); }));
    }

    // The settings screen, every group of it; the display scope with its batch dialog.
    void settingsAndScope()
    {
        Session s;
        s.rig.router->go(routes::kdsNormalMode);
        s.rig.router->push(routes::kdsSettings);
        auto *settings = currentController<KdsSettingsController>(s.rig);
        QVERIFY(settings);
        SWEEP_STEP(s.check(u"settings"_s));
        const int groups = settings->property("groups").toList().size();
        for (int i = 0; i < groups; ++i) {
            settings->selectGroup(i);
            SWEEP_STEP(s.check(u"settings group "_s + QString::number(i)));
        }
        QVERIFY(s.rig.router->pop());
        for (const QString &route : {routes::kdsCategorySet, routes::kdsSkuItemSet, routes::kdsTableSlabSet}) {
            s.rig.router->push(route);
            SWEEP_STEP(s.check(route));
            if (auto *skus = currentController<KdsSkuItemSetController>(s.rig))
                s.openAndClose(u"batch timeout"_s, [&] { skus->batchTimeout(); });
            if (QTest::currentTestFailed())
                return;
            QVERIFY(s.rig.router->pop());
            SWEEP_STEP(s.check(u"back from "_s + route));
        }
    }

    // The served-dish history: a served dish undone, the grouping switched from by table to by dish; the cards
    // shown are the model's rows, the undone dish among none of them.
    void history()
    {
        Session s;
        KdsConfig c = s.rig.config->state();
        c.isOpenCallbyitem = true;
        c.isOpenCallbybatch = true;
        s.rig.config->setState(c);
        kdstest::FakeRestaurant restaurant(s.rig.clock, 6);
        Json sales = restaurant.salesData();
        const QString minuteAgo = s.rig.clock.now().addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        for (Json &line : sales["pos_salesdetail"]) {
            line["crossoutNum"] = line["salesQty"];
            line["lastUpdateTime"] = minuteAgo;
        }
        s.rig.container.orderLoads().updateLocalData(decodeSalesUpdate(sales));
        s.rig.state.updateShowItemOutMode(DisplayItemMode::byDish);
        s.rig.router->go(routes::kdsNormalMode);
        s.rig.router->push(routes::kdsHistoryOut);
        auto *history = currentController<KdsHistoryController>(s.rig);
        QVERIFY(history);
        SWEEP_STEP(s.check(u"history"_s));
        QVERIFY(!history->groupLines().isEmpty());
        const QString undone = history->groupLines().first()->id.value_or(QString());
        SWEEP_STEP(s.openAndClose(u"undo confirmation"_s, [&] { history->undoLine(undone); }));
        history->undoLine(undone);
        s.rig.settle();
        QVERIFY(s.rig.answer(u"确认"_s));
        // No cashier answers here: the request runs out, and the cashier's push brings the dish back.
        s.rig.drain();
        for (Json &line : sales["pos_salesdetail"])
            if (line.value("id", Json()).is_string() && QString::fromStdString(line["id"].get<std::string>()) == undone)
                line["crossoutNum"] = 0;
        s.rig.container.orderLoads().updateLocalData(decodeSalesUpdate(sales));
        history->refresh();
        s.rig.drain();
        SWEEP_STEP(s.check(u"undone"_s, true));
        for (const auto &line : history->groupLines())
            QVERIFY2(line->id.value_or(QString()) != undone, "the undone dish is still in the history's rows");
        history->chooseGrouping(int(DisplayItemMode::byTable));
        SWEEP_STEP(s.check(u"by table"_s));
        history->chooseGrouping(int(DisplayItemMode::byDish));
        SWEEP_STEP(s.check(u"by dish"_s));

        // Every card drawn shows its row of the model.
        QStringList mismatches;
        int drawn = 0;
        QList<QQuickItem *> grids;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->inherits("QQuickGridView") && isShownItem(item))
                grids.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(s.rig.router->currentItem());
        for (QQuickItem *grid : std::as_const(grids)) {
            auto *model = grid->property("model").value<QAbstractItemModel *>();
            auto *content = grid->property("contentItem").value<QQuickItem *>();
            if (!model || !content)
                continue;
            const QHash<int, QByteArray> roles = model->roleNames();
            for (QQuickItem *card : content->childItems()) {
                if (!card->isVisible() || card->width() <= 0)
                    continue;
                // The row of the place the card is drawn at.
                int row = -1;
                QMetaObject::invokeMethod(grid, "indexAt", Q_RETURN_ARG(int, row),
                                          Q_ARG(qreal, card->x() + card->width() / 2),
                                          Q_ARG(qreal, card->y() + card->height() / 2));
                if (row < 0 || row >= model->rowCount())
                    continue;
                // A card kept aside for reuse is not the view's card of that row.
                QQuickItem *viewsCard = nullptr;
                QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, viewsCard), Q_ARG(int, row));
                if (viewsCard != card)
                    continue;
                ++drawn;
                for (auto it = roles.begin(); it != roles.end(); ++it) {
                    const QVariant shownValue = card->property(it.value().constData());
                    const QVariant modelValue = model->data(model->index(row, 0), it.key());
                    if (shownValue.isValid() && shownValue.typeId() == QMetaType::QString
                        && shownValue.toString() != modelValue.toString())
                        mismatches.append(u"card %1 %2: %3, the model has %4"_s.arg(row).arg(
                            QString::fromLatin1(it.value()), shownValue.toString(), modelValue.toString()));
                }
                if (card->property("lineId").toString() == undone)
                    mismatches.append(u"card %1 shows the undone dish %2"_s.arg(row).arg(undone));
            }
        }
        QVERIFY(drawn > 0);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(u"; "_s)));
    }

    // The sold-out list, the operations assistant and the item trace with their dialogs.
    void soldOutOpsAndItemTrace()
    {
        Session s;
        s.rig.router->go(routes::kdsNormalMode);
        s.rig.router->push(routes::kdsCommodityStock);
        QVERIFY(currentController<KdsSoldOutController>(s.rig));
        SWEEP_STEP(s.check(u"sold out"_s));
        QVERIFY(s.rig.router->pop());
        s.rig.router->push(routes::kdsOps);
        auto *ops = currentController<OpsAssistantController>(s.rig);
        QVERIFY(ops);
        SWEEP_STEP(s.check(u"operations"_s));
        SWEEP_STEP(s.openAndClose(u"log upload"_s, [&] { ops->uploadLogs(); }));
        ops->openItemTrace();
        s.rig.settle();
        auto *trace = currentController<KdsItemTraceController>(s.rig);
        QVERIFY(trace);
        SWEEP_STEP(s.check(u"item trace"_s));
        trace->search();
        SWEEP_STEP(s.check(u"item trace search"_s));
        QVERIFY(s.rig.router->pop());
        SWEEP_STEP(s.check(u"back to operations"_s));
    }
};

KDS_TEST_CLASS(ManagerSweepTest)
#include "manager_sweep_test.moc"
