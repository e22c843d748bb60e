// What a printer comes to, kept byte for byte: the rows the edit page stores (a printer of each link type added,
// then edited) and the bytes that reach the printers on every road a printer takes to paper (the tickets after a
// make and a serve, the reprint of a dish, the test prints of the management page and of the edit page).
#include "await.h"
#include "core/router/route_paths.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_printer/escpos_reader.h"
#include "fake_printer/fake_network_printer.h"
#include "fake_printer/fake_printer_links.h"
#include "features/printers/printer_device_controller.h"
#include "features/printers/printer_edit_controller.h"
#include "golden/golden.h"
#include "merrow/platform/command_runner.h"
#include "records/kds_database.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The system's print queues as `lp` reaches them: lists the queues it was given and keeps each raw job.
class GoldenPrintQueues final : public merrow::CommandRunner
{
public:
    // The queue name and the content of one `lp` call, with the content copied while the call
    // runs.
    struct Job
    {
        QString queue;
        QByteArray bytes;
    };
    // Has to be filled before the first `lpstat` call; the install function below does so when it
    // makes the runner.
    QStringList queues;
    // Grows with each job until GoldenSinks::take() empties it.
    QList<Job> jobs;

    // Stands in for the two print commands only. Another program is reported as not started with
    // exit code -1, as if it were not installed.
    merrow::Task<merrow::CommandResult> run(merrow::CommandRequest request) override
    {
        merrow::CommandResult result;
        result.started = request.program == u"lpstat" || request.program == u"lp";
        result.exitCode = result.started ? 0 : -1;
        // One queue name per line, whatever arguments the call has.
        if (request.program == u"lpstat")
            result.output = queues.join(u'\n');
        if (request.program == u"lp") {
            // The job's file is the last argument and the queue name the second, so a call has to
            // carry at least one argument. The file is read during the call, so it does not matter
            // if the caller removes it afterwards. A file that cannot be opened adds no job and
            // would show as an absent ticket.
            QFile file(request.arguments.constLast());
            if (file.open(QIODevice::ReadOnly))
                jobs.append(Job{request.arguments.value(1), file.readAll()});
        }
        co_return result;
    }
};

// The printer links of the rig: Bluetooth and BLE fakes and the print queues, made when the container asks.
struct GoldenLinks
{
    // These pointers own nothing: the factories hand the objects over as unique_ptr and keep only
    // the address. Each one is null until its factory has run, so readers have to test it first,
    // and it is valid only as long as the new owner keeps the object.
    kdstest::FakeWirelessLink *bluetooth = nullptr;
    kdstest::FakeWirelessLink *ble = nullptr;
    GoldenPrintQueues *queues = nullptr;

    // The returned function and the factories it sets capture this object by address. It therefore
    // has to outlive the rig, which is why the tests declare it before the rig.
    std::function<void(AppContainer::Platform &)> install()
    {
        return [this](AppContainer::Platform &p) {
            p.bluetoothPrinterLink = [this](merrow::Clock &) {
                auto link = std::make_unique<kdstest::FakeWirelessLink>();
                // The address is noted before the unique_ptr is returned. If the factory ran
                // again, the pointer would move to the newer link and what the older one sent
                // would no longer be seen.
                bluetooth = link.get();
                return link;
            };
            p.blePrinterLink = [this](merrow::Clock &) {
                auto link = std::make_unique<kdstest::FakeWirelessLink>();
                ble = link.get();
                return link;
            };
            p.commandRunner = [this](merrow::Clock &) {
                auto runner = std::make_unique<GoldenPrintQueues>();
                // The names match the drive printers used below: POS-80 for the local one and for
                // the first typed round, the other for the store printer and the second round.
                runner->queues = {u"POS-80"_s, u"吧台驱动"_s};
                queues = runner.get();
                return runner;
            };
        };
    }
};

// A logged-in kitchen display in store ST9 that can make printer ids.
void goldenPrepare(kdstest::ShellRig &rig)
{
    // Store code ST9 and device id DEV1 reappear in the ids of new printers. The pattern in
    // goldenRow expects exactly this prefix, so changing either value here leaves the random tails
    // unmasked and the goldens unstable.
    rig.setMode(SysModelType::kds, u"KDS"_s);
    rig.setAuthenticated(true);
    rig.setStaff(u"S01"_s, u"张三"_s);
    // setState takes a whole config, so the current one is copied, changed in two fields and put
    // back; the other settings stay as the rig made them.
    KdsConfig config = rig.config->state();
    config.deviceId = u"DEV1"_s;
    config.savedPassword = u"123456"_s;
    rig.config->setState(config);
    rig.state.updateStore(StoreInfo::fromMap(Json{{"storeSysCode", "ST9"}, {"storeName", "金厨房"}}));
}

// Null when there is no page or when the current page has a controller of another type. The tests
// use this to wait for a return to a page. The pointer is borrowed from the page and must be
// fetched again once another page has been opened.
template <typename C> C *goldenPage(kdstest::ShellRig &rig)
{
    RoutePage *page = rig.router->current();
    return page ? qobject_cast<C *>(page->controller()) : nullptr;
}

// The bytes of one ticket: its text lines for the reader, its digest for the byte-for-byte check, and the
// bytes themselves while they are short enough to read.
Json goldenTicket(const QByteArray &bytes)
{
    const kdstest::EscPosDocument doc = kdstest::readEscPos(bytes);
    Json texts = Json::array();
    for (const QString &line : doc.texts())
        texts.push_back(line);
    // The digest settles whether two tickets are equal, while texts, cuts, beeps and feeds show a
    // reader of the golden what has changed.
    Json t = Json::object();
    t["size"] = bytes.size();
    t["sha256"] = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    t["texts"] = std::move(texts);
    t["cuts"] = doc.cuts;
    t["beeps"] = doc.beeps;
    Json feeds = Json::array();
    for (const int n : doc.feeds)
        feeds.push_back(n);
    t["feeds"] = std::move(feeds);
    // Tickets above 4096 bytes keep only their size, digest and decoded parts, so the golden stays
    // readable. Shorter ones are split into rows of 48 bytes, or 96 hex digits: 100 bytes give
    // rows of 48, 48 and 4.
    if (bytes.size() <= 4096) {
        Json hex = Json::array();
        for (qsizetype i = 0; i < bytes.size(); i += 48)
            hex.push_back(QString::fromLatin1(bytes.mid(i, 48).toHex()));
        t["hex"] = std::move(hex);
    }
    return t;
}

// Everything the printers of a road received, by printer, in arrival order; each sink starts empty.
class GoldenSinks
{
public:
    GoldenSinks(GoldenLinks &links, QList<std::pair<QString, kdstest::FakeNetworkPrinter *>> network)
        : m_links(links)
        , m_network(std::move(network))
    { }

    // Lets the road run until nothing more arrives for a while.
    void settle(kdstest::ShellRig &rig)
    {
        // Ends after 15 rounds in a row without a new arrival. Since last starts at -1, the first
        // round never counts as quiet, so even an idle road takes 16 rounds of at least 10 ms
        // each. The limit of 400 rounds stops a road that never falls quiet; reaching it is not
        // reported.
        int quiet = 0;
        qsizetype last = -1;
        for (int i = 0; i < 400 && quiet < 15; ++i) {
            rig.settle();
            QTest::qWait(10);
            const qsizetype now = count();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
    }

    // What arrived since the last take.
    Json take()
    {
        // Call settle() first: what arrives after this point goes into the next road. Printers
        // that received no ticket get no key, so a road without tickets comes back as an empty
        // object.
        Json road = Json::object();
        for (const auto &[name, printer] : m_network) {
            Json tickets = Json::array();
            // The connections of a network printer are not cleared, so the count from the last
            // take marks where the new ones begin.
            const qsizetype seen = m_seen.value(name, 0);
            for (qsizetype i = seen; i < printer->connections().size(); ++i) {
                const QByteArray &bytes = printer->connections().at(i).bytes;
                // Status queries (the pollers', the check before a ticket) print nothing.
                if (kdstest::readEscPos(bytes).printsSomething())
                    tickets.push_back(goldenTicket(bytes));
            }
            // Connections that printed nothing are counted as seen too, so they are not read
            // again. A connection that was still receiving at this moment would lose its later
            // bytes, another reason to settle first.
            m_seen.insert(name, printer->connections().size());
            if (!tickets.empty())
                road[name.toStdString()] = std::move(tickets);
        }
        for (const auto &[name, link] : {std::pair{"bluetooth", m_links.bluetooth}, std::pair{"ble", m_links.ble}}) {
            if (!link)
                continue;
            // The key joins the link and the address, so two printers on the same link stay apart.
            // The first ticket for a key creates its array.
            for (const kdstest::FakeWirelessLink::Sent &sent : link->sent)
                road[std::string(name) + " " + sent.address.toStdString()].push_back(goldenTicket(sent.bytes));
            // Wireless links and queues are emptied after reading, where network printers rely on
            // m_seen; both ways let the next take start with new arrivals only.
            link->sent.clear();
        }
        if (m_links.queues) {
            for (const GoldenPrintQueues::Job &job : m_links.queues->jobs)
                road["queue " + job.queue.toStdString()].push_back(goldenTicket(job.bytes));
            m_links.queues->jobs.clear();
        }
        return road;
    }

private:
    // Counts raw traffic, including connections that only ask for a status, so such queries also
    // put off the quiet phase in settle(). Links that have not been made yet add nothing.
    qsizetype count() const
    {
        qsizetype n = 0;
        for (const auto &[name, printer] : m_network)
            n += printer->connections().size();
        if (m_links.bluetooth)
            n += m_links.bluetooth->sent.size();
        if (m_links.ble)
            n += m_links.ble->sent.size();
        if (m_links.queues)
            n += m_links.queues->jobs.size();
        return n;
    }

    // Kept as a reference because the links may be made after this object; a copy would hold the
    // null pointers of that moment.
    GoldenLinks &m_links;
    QList<std::pair<QString, kdstest::FakeNetworkPrinter *>> m_network;
    // For each network printer, the number of connections already handed out by take(). A name
    // without an entry starts at 0.
    QHash<QString, qsizetype> m_seen;
};

// The printers of the ticket roads, one of each shape the display prints on.
QList<Printer> goldenPrinters(const kdstest::FakeNetworkPrinter &a, const kdstest::FakeNetworkPrinter &b)
{
    const QStringList all = {u"kitchen"_s, u"production"_s, u"label"_s};
    // The printers share the same three purposes and start enabled, so the differences in the
    // golden come from link, paper and the options set below.
    auto make = [&](const QString &id, const QString &link) {
        Printer p;
        p.id = id;
        p.name = u"打印机"_s + id;
        p.linkType = kds::printerLinkTypeOfText(link);
        p.printerTypes = all;
        p.isEnabled = true;
        return p;
    };
    // A is the default printer with a paper feed, a beep and two copies for production only. B
    // below asks for two copies through its general count instead and uses the automatic print
    // mode, so both ways of repeating a ticket are covered.
    Printer netA = make(u"A"_s, u"network"_s);
    netA.address = a.host();
    netA.port = a.port();
    netA.paperFeed = 3;
    netA.beep = true;
    netA.paperWidth = 80;
    netA.isDefault = true;
    netA.copyConfig = Json{{"production", 2}};
    Printer netB = make(u"B"_s, u"network"_s);
    netB.address = b.host();
    netB.port = b.port();
    netB.printMode = PrinterPrintMode::automatic;
    netB.paperWidth = 76;
    netB.copies = 2;
    // The wireless printers have a narrower paper width than A and B, which makes the same dish
    // wrap at another width. Their addresses differ, so their tickets get separate keys.
    Printer bluetooth = make(u"C"_s, u"bluetooth"_s);
    bluetooth.mac = u"AA:BB:CC:00:00:01"_s;
    bluetooth.paperWidth = 58;
    bluetooth.paperFeed = 2;
    bluetooth.beep = true;
    Printer ble = make(u"D"_s, u"ble"_s);
    ble.mac = u"AA:BB:CC:00:00:02"_s;
    ble.paperWidth = 58;
    Printer drive = make(u"E"_s, u"drive"_s);
    drive.driverName = u"POS-80"_s;
    drive.spoolerName = u"POS-80"_s;
    drive.paperFeed = 1;
    // GoldenSinks has no sink for cloud printers, so this one is here for how the roads treat it,
    // not for bytes of its own.
    Printer cloud = make(u"F"_s, u"cloud"_s);
    cloud.brand = u"芯烨"_s;
    // Shares host and port with A but is disabled. A ticket sent to it by mistake would show up
    // among those of network A.
    Printer off = make(u"G"_s, u"network"_s);
    off.address = a.host();
    off.port = a.port();
    off.isEnabled = false;
    return {netA, netB, bluetooth, ble, drive, cloud, off};
}

// Every value is fixed, the creation time included, because the tickets are compared byte for byte
// and may not depend on the day of the run. One add-on hangs below the dish.
SalesDetail goldenLine()
{
    SalesDetail line;
    line.id = u"L1"_s;
    line.salesId = u"S1"_s;
    line.itemName = u"宫保鸡丁"_s;
    line.itemCode = u"G01"_s;
    line.salesQty = 2;
    line.salesPrice = 38;
    line.productionNum = 2;
    line.currCrossoutNum = 2;
    line.salesNo = u"NO-0001"_s;
    line.showTableName = u"8号桌"_s;
    line.remark = u"不要花生"_s;
    line.createdTime = u"2026-12-14 09:10:00"_s;
    line.unitName = u"份"_s;
    SalesDetail addOn;
    addOn.itemName = u"加辣"_s;
    addOn.salesQty = 1;
    line.addList.push_back(addOn);
    return line;
}

// The stored row with the random tail of a generated id masked.
Json goldenRow(KdsDatabase &db, const QString &name)
{
    // The name is bound as a parameter and must belong to one row only. Otherwise the text "rows:
    // 0" or "rows: 2" takes the row's place, so the golden comparison shows the reason instead of
    // reading a row that is not there.
    const merrow::SqlRows rows =
        kdstest::awaitTask(db.adapter()->rawQuery("SELECT * FROM printers WHERE name = ?", {Json(name)}));
    if (rows.size() != 1)
        return Json("rows: " + std::to_string(rows.size()));
    Json row = rows.front();
    // Only the last five digits are masked: an id ending in 2026121409100012345 is stored as
    // 20261214091000#####. The 14 digits before them stay in the golden and so must be the same in
    // each run. An id of another form is left as it is.
    static const QRegularExpression generated(u"^(ST9KDSDEV1@\\d{14})\\d{5}$"_s);
    const QRegularExpressionMatch m = generated.match(merrow::jsonTextForm(row["id"]));
    if (m.hasMatch())
        row["id"] = QString(m.captured(1) + u"#####"_s);
    return row;
}

// The link fields a person types for a link type.
void goldenTypeLink(PrinterEditController &edit, const QString &link, int round)
{
    const QString n = QString::number(round);
    if (link == u"network") {
        edit.linkForm()->edit(u"address"_s, QString(u"127.0.0."_s + n));
        edit.linkForm()->edit(u"port"_s, QString(u"910"_s + n));
    } else if (link == u"drive") {
        edit.linkForm()->edit(u"driverName"_s, round == 1 ? u"POS-80"_s : u"吧台驱动"_s);
    } else if (link == u"bluetooth" || link == u"ble") {
        edit.linkForm()->edit(u"mac"_s, QString(u"AA:BB:CC:DD:EE:0"_s + n));
    } else if (link == u"cloud") {
        edit.linkForm()->edit(u"brand"_s, QString(u"芯烨"_s + n));
        edit.linkForm()->edit(u"model"_s, QString(u"XP-80"_s + n));
        edit.linkForm()->edit(u"deviceNo"_s, QString(u"SN00"_s + n));
    }
}

} // namespace

class PrinterGoldensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row for each link type; the link's name is also part of the golden's name, so each type
    // has its own file to compare with.
    void storedRows_ofAnAddAndAnEdit_data()
    {
        QTest::addColumn<QString>("link");
        for (const char *link : {"network", "drive", "bluetooth", "ble", "cloud"})
            QTest::newRow(link) << QString::fromLatin1(link);
    }
    // The row the edit page writes when a printer is added and when it is edited on the management page.
    void storedRows_ofAnAddAndAnEdit()
    {
        QFETCH(QString, link);
        // Declared before the rig because the rig's factories point to it; locals are destroyed in
        // reverse order, so it outlives them.
        GoldenLinks links;
        kdstest::ShellRig rig({}, links.install());
        goldenPrepare(rig);
        KdsDatabase &db = rig.openDatabase();
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = goldenPage<PrinterDeviceController>(rig);
        QVERIFY(page);
        // The page loads its list on its own, so nothing is pressed until loading is over.
        QTRY_VERIFY(!page->loading());

        page->addPrinter();
        rig.settle();
        auto *edit = goldenPage<PrinterEditController>(rig);
        QVERIFY(edit);
        // Contains the link type and serves as the key by which goldenRow finds the stored row.
        const QString name = u"后厨"_s + link;
        edit->infoForm()->edit(u"name"_s, name);
        edit->chooseLinkType(link);
        goldenTypeLink(*edit, link, 1);
        edit->togglePurpose(u"kitchen"_s);
        edit->togglePurpose(u"production"_s);
        edit->stepCopies(u"kitchen"_s, 1);
        edit->chooseTemplate(u"production"_s, 0);
        edit->choosePaper(0);
        edit->optionsForm()->edit(u"printMode"_s, 1);
        edit->optionsForm()->edit(u"paperFeed"_s, u"4"_s);
        edit->optionsForm()->edit(u"beep"_s, false);
        edit->save();
        // Comparing with the earlier pointer checks that saving returns to the same management
        // page, which stayed alive beneath the edit page. The list is waited for separately, as it
        // may fill later.
        QTRY_VERIFY(goldenPage<PrinterDeviceController>(rig) == page);
        QTRY_COMPARE(page->local().size(), 1);
        Json rows = Json::object();
        rows["added"] = goldenRow(db, name);

        // Moves the clock on by a minute, so a time taken from it during the edit differs from one
        // taken during the add.
        rig.clock.advance(60'000);
        page->editPrinter(0);
        rig.settle();
        // The edit page of the first round is gone, so its controller has to be fetched anew.
        // isEdit() makes sure that the form was opened for the stored printer and not for another
        // new one.
        edit = goldenPage<PrinterEditController>(rig);
        QVERIFY(edit && edit->isEdit());
        const QString renamed = name + u"2"_s;
        edit->infoForm()->edit(u"name"_s, renamed);
        goldenTypeLink(*edit, link, 2);
        // Toggles flip what was saved: production was toggled once during the add and goes back
        // here, while label changes for the first time.
        edit->togglePurpose(u"production"_s);
        edit->togglePurpose(u"label"_s);
        edit->stepCopies(u"label"_s, 2);
        edit->choosePaper(2);
        edit->optionsForm()->edit(u"printMode"_s, 2);
        edit->optionsForm()->edit(u"beep"_s, true);
        edit->optionsForm()->edit(u"isEnabled"_s, false);
        edit->save();
        QTRY_VERIFY(goldenPage<PrinterDeviceController>(rig) == page);
        rig.settle();
        // Looked up by the new name. Had the save not stored the new name, the golden would hold
        // "rows: 0" here.
        rows["edited"] = goldenRow(db, renamed);
        QVERIFY(rig.uncaught.isEmpty());
        KDS_VERIFY_GOLDEN(u"printer_rows_"_s + link, rows);
        // Leaves the printer page before the remaining work is drained, while the database, the
        // rig and the links still exist.
        rig.router->go(routes::kdsAbout);
        rig.drain();
    }

    // The bytes of every road to paper, for printers of every shape.
    void ticketBytes_ofEveryRoad()
    {
        GoldenLinks links;
        kdstest::ShellRig rig({}, links.install());
        goldenPrepare(rig);
        KdsDatabase &db = rig.openDatabase();
        kdstest::FakeNetworkPrinter a;
        kdstest::FakeNetworkPrinter b;
        // Both fakes have to listen before goldenPrinters() runs, since it copies their host and
        // port into the printers.
        QVERIFY(a.listen());
        QVERIFY(b.listen());
        GoldenSinks sinks(links, {{u"network A"_s, &a}, {u"network B"_s, &b}});
        const QList<Printer> printers = goldenPrinters(a, b);
        // The same list goes into the database and, below, into the state, so a road finds the
        // same seven printers whichever of the two it reads.
        for (const Printer &p : printers)
            (void)kdstest::awaitTask(db.insertPrinter(p));
        rig.state.updateLocalPrinterList(printers);
        Json roads = Json::object();

        // After a make (the making stage on: kitchen tickets) and after a serve (production tickets).
        KdsConfig config = rig.config->state();
        config.isProduction = true;
        rig.config->setState(config);
        // Nothing is awaited here: the tickets arrive after the call has returned, so settle() has
        // to run before take().
        rig.container.orderWrites().printAfterCrossoutBatch({goldenLine()}, true);
        sinks.settle(rig);
        roads["make"] = sinks.take();
        // The stage is switched only after the make road has fallen quiet; otherwise tickets still
        // under way could be made with the serve setting.
        config.isProduction = false;
        rig.config->setState(config);
        rig.container.orderWrites().printAfterCrossoutBatch({goldenLine()}, false);
        sinks.settle(rig);
        roads["serve"] = sinks.take();

        // The reprint of a served dish on every printer of the purpose.
        SalesDetail served = goldenLine();
        served.crossoutNum = 1;
        (void)kdstest::awaitTask(
            rig.container.ticketPrinting().reprintItemByType(std::move(served), KdsPrintType::production));
        sinks.settle(rig);
        roads["reprint"] = sinks.take();

        // The management page's test prints: each local printer, then the cashier PC's printers.
        rig.state.updatePosPrinterList({StorePrinter::fromMap(Json{{"id", "S1"},
                                                                   {"name", "收银前台"},
                                                                   {"ip", a.host()},
                                                                   {"port", a.port()},
                                                                   {"interface", "I"},
                                                                   {"printerType", "I"},
                                                                   {"roll", 2},
                                                                   {"beepEnable", "Y"}}),
                                        StorePrinter::fromMap(Json{{"id", "S2"},
                                                                   {"name", "吧台驱动"},
                                                                   {"driverName", "吧台驱动"},
                                                                   {"interface", "D"},
                                                                   {"printerType", "K"},
                                                                   {"paperWidth", 58}})});
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = goldenPage<PrinterDeviceController>(rig);
        QVERIFY(page);
        // Waits for all seven local printers, the cloud one and the disabled one included, because
        // the loop below goes through them by index.
        QTRY_COMPARE(page->local().size(), printers.size());
        QTRY_COMPARE(page->server().size(), 2);
        // Opening the page can cause traffic of its own. It is waited for and thrown away, so the
        // first test print's entry holds only that print.
        sinks.settle(rig);
        (void)sinks.take();
        // Each print is settled and taken by itself, so tickets of neighbouring printers cannot
        // mix. A printer that puts out nothing still gets an entry, an empty one, so a later
        // change from silence to output is noticed.
        for (int i = 0; i < page->local().size(); ++i) {
            const QString id = page->local().at(i).id.value_or(QString());
            page->testPrintLocal(i);
            sinks.settle(rig);
            roads["management local " + id.toStdString()] = sinks.take();
        }
        // S1 carries the host and port of the first fake and S2 names one of the fake print
        // queues, so both have a sink their tickets can land in.
        for (int i = 0; i < page->server().size(); ++i) {
            page->testPrintServer(i);
            sinks.settle(rig);
            roads["management store " + page->server().at(i).id.value_or(QString()).toStdString()] = sinks.take();
        }

        // The edit page's test print of the form as it stands, for each link type.
        for (const QString &link : {u"network"_s, u"drive"_s, u"bluetooth"_s, u"ble"_s, u"cloud"_s}) {
            page->addPrinter();
            rig.settle();
            auto *edit = goldenPage<PrinterEditController>(rig);
            QVERIFY(edit);
            edit->infoForm()->edit(u"name"_s, QString(u"测试"_s + link));
            edit->chooseLinkType(link);
            // The address that goldenTypeLink types for a network printer does not belong to a
            // fake, so the second fake's real host and port are entered instead. The other link
            // types reach their fakes with the typed values.
            if (link == u"network") {
                edit->linkForm()->edit(u"address"_s, b.host());
                edit->linkForm()->edit(u"port"_s, QString::number(b.port()));
            } else {
                goldenTypeLink(*edit, link, 1);
            }
            edit->togglePurpose(u"production"_s);
            edit->stepCopies(u"production"_s, 1);
            edit->choosePaper(0);
            edit->optionsForm()->edit(u"paperFeed"_s, u"5"_s);
            edit->testPrint();
            sinks.settle(rig);
            roads["edit page " + link.toStdString()] = sinks.take();
            // Goes back without saving, so no printer is added to the list and the management page
            // is current again for the next link type.
            rig.router->pop();
            rig.settle();
        }
        QVERIFY(rig.uncaught.isEmpty());
        KDS_VERIFY_GOLDEN(u"printer_tickets"_s, roads);
        rig.router->go(routes::kdsAbout);
        rig.drain();
    }
};

KDS_TEST_CLASS(PrinterGoldensTest)
#include "printer_goldens_test.moc"
