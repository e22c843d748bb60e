#include "await.h"
#include "merrow/core/awaitables.h"
#include "printing_rig.h"
#include "test_json.h"
#include "test_registry.h"

#include <QSet>
#include <QTest>
#include <algorithm>

using kdstest::FakeNetworkPrinter;
using namespace kds;
using namespace Qt::StringLiterals;

namespace {

SalesDetail dish(const QString &id, const QString &name, double qty = 1)
{
    SalesDetail d;
    d.id = id;
    d.salesId = u"S1"_s;
    d.salesNo = u"NO-88"_s;
    d.itemName = name;
    d.currCrossoutNum = qty;
    d.unitName = u"份"_s;
    d.spuId = u"spu-"_s + id;
    return d;
}

QStringList printedDishes(const kdstest::EscPosDocument &ticket)
{
    QStringList out;
    for (const QString &t : ticket.texts())
        if (t.contains(u" x"_s))
            out << t.section(u' ', 0, 0);
    return out;
}

// A stored production-ticket job of a network printer, with the given detail lines.
PrintJob storedJob(const FakeNetworkPrinter &printer, QStringList detailLines)
{
    PrintJob job;
    job.id = u"1_3_X"_s;
    job.docType = u"出品单"_s;
    job.linkType = u"network"_s;
    job.ip = printer.host();
    job.port = printer.port();
    job.detailLines = std::move(detailLines);
    return job;
}

} // namespace

class KdsPrintServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;
    FakeNetworkPrinter *a = nullptr;
    FakeNetworkPrinter *b = nullptr;
    std::unique_ptr<FakeNetworkPrinter> m_a;
    std::unique_ptr<FakeNetworkPrinter> m_b;

    KdsPrintOutcome print(QList<SalesDetail> lines, KdsPrintType type, const Printer &printer,
                          QString title = u"出品单"_s)
    {
        return kdstest::awaitTask(rig->service->printCrossItem(std::move(lines), type, printer, std::move(title)));
    }
    bool logged(const QString &text) const
    {
        return rig->databases.sandbox->logCapture->messages().join(u'\n').contains(text);
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<kdstest::PrintingRig>();
        m_a = std::make_unique<FakeNetworkPrinter>();
        m_b = std::make_unique<FakeNetworkPrinter>();
        a = m_a.get();
        b = m_b.get();
        QVERIFY(a->listen() && b->listen());
    }
    void cleanup()
    {
        rig.reset();
        m_a.reset();
        m_b.reset();
    }

    void noPrinterAnywhere_printsNothing_andKeepsNoJob()
    {
        const KdsPrintOutcome o = kdstest::awaitTask(
            rig->service->printOnDefaultPrinter({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, u"出品单"_s));
        QVERIFY(!o.ok);
        QVERIFY(!o.error);
        QVERIFY(rig->jobs.state().isEmpty());
        QVERIFY(logged(u"[Printer] [打印] 未配置打印机（服务端/本机均无可用打印机），本次不打印"_s));
    }

    // On the default printer the configured store printer prints, else the default local printer, else the
    // first enabled one.
    void defaultPrinter_resolution_data()
    {
        QTest::addColumn<bool>("storePrinter");
        QTest::addColumn<bool>("secondIsDefault");
        QTest::addColumn<bool>("expectA");
        QTest::newRow("store printer named by OUT_PTINTER") << true << true << true;
        QTest::newRow("unknown store id, default local printer") << false << true << false;
        QTest::newRow("no default: first enabled") << false << false << true;
    }
    void defaultPrinter_resolution()
    {
        QFETCH(bool, storePrinter);
        QFETCH(bool, secondIsDefault);
        QFETCH(bool, expectA);
        Printer disabled = kdstest::networkPrinter(u"off"_s, *b, {u"production"_s});
        disabled.isEnabled = false;
        disabled.isDefault = true;
        Printer first = kdstest::networkPrinter(u"first"_s, storePrinter ? *b : *a, {u"production"_s});
        Printer second = kdstest::networkPrinter(u"second"_s, storePrinter ? *a : *b, {u"production"_s});
        second.isDefault = secondIsDefault;
        rig->setPrinters({disabled, first, second});
        rig->state.updatePosPrinterList({StorePrinter::fromMap(
            Json{{"id", "S9"}, {"name", "收银台"}, {"ip", a->host()}, {"port", a->port()}, {"interface", "I"}})});
        rig->setConfig([&](KdsConfig &c) {
            c.outPtinter = storePrinter ? u"S9"_s : u"S404"_s;
            c.dySpmo = 2;
        });
        const KdsPrintOutcome o = kdstest::awaitTask(
            rig->service->printOnDefaultPrinter({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, u"出品单"_s));
        QVERIFY(o.ok);
        FakeNetworkPrinter *expected = expectA ? a : b;
        FakeNetworkPrinter *other = expectA ? b : a;
        // The store printer has no copy configuration: the setting's 2 copies print.
        QTRY_COMPARE(expected->tickets().size(), 2);
        QVERIFY(other->tickets().isEmpty());
        QCOMPARE(rig->jobs.state().first().printerName,
                 storePrinter  ? u"收银台"_s
                     : expectA ? u"first"_s
                               : u"second"_s);
    }

    void disabledPrinter_printsNothing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("disabled") << false;
        QTest::newRow("enabled") << true;
    }
    void disabledPrinter_printsNothing()
    {
        QFETCH(bool, enabled);
        Printer printer = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        printer.isEnabled = enabled;
        QCOMPARE(print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, printer).ok, enabled);
        QCOMPARE(rig->jobs.state().size(), enabled ? 1 : 0);
    }

    // A network printer whose status says paper out gets no ticket; the job is failed with the reason and
    // can be reprinted. A printer that cannot tell its status prints as usual.
    void prePrintCheck_refusesAFaultyPrinter()
    {
        a->setHealth(FakeNetworkPrinter::Health::paperOut);
        const Printer map = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        const KdsPrintOutcome o = print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, map);
        QVERIFY(!o.ok);
        QCOMPARE(o.error, std::optional<QString>(u"打印机状态异常：缺纸"_s));
        QTest::qWait(50);
        QVERIFY(a->tickets().isEmpty());
        QCOMPARE(a->connections().size(), 1); // the status query only
        const PrintJob job = rig->jobs.state().first();
        QCOMPARE(job.status, PrintJobStatus::failed);
        QCOMPARE(job.error, u"打印机状态异常：缺纸"_s);
        QCOMPARE(rig->storedJobs().first().status, PrintJobStatus::failed);
        QCOMPARE(rig->status.state().value(u"A"_s).summary(), u"缺纸"_s);

        a->setHealth(FakeNetworkPrinter::Health::silent);
        const KdsPrintOutcome silent = kdstest::finishTask(
            rig->clock, rig->service->printCrossItem({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, map, u"t"_s),
            kdstest::kLoopbackPace);
        QVERIFY(silent.ok);
        QTRY_COMPARE(a->tickets().size(), 1);
    }

    // A row stored with "net" is a network printer: its status is asked for and the ticket is sent.
    void netPrinter_isCheckedAndPrinted()
    {
        Json row = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s}).toMap();
        row["linkType"] = "net";
        QVERIFY(print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, Printer::fromMap(row)).ok);
        QTRY_COMPARE(a->tickets().size(), 1);
        QCOMPARE(a->connections().size(), 2);
        QCOMPARE(a->connections().first().bytes.mid(2, 3), QByteArray("\x10\x04\x02", 3));
    }

    // Every call answers with its own reason: a failure never shows on the next print, and the sender's
    // generic "see the log" text becomes the printer's failure text.
    void eachPrint_hasItsOwnOutcome()
    {
        const Printer good = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        Printer refused = kdstest::networkPrinter(u"B"_s, *b, {u"production"_s});
        refused.linkType = PrinterLinkType::bluetooth;
        refused.mac = u"AA"_s;
        rig->bluetooth.script = {kdstest::FakeWirelessLink::Outcome::refuse, kdstest::FakeWirelessLink::Outcome::refuse,
                                 kdstest::FakeWirelessLink::Outcome::refuse};
        auto failed = kdstest::shot(
            rig->service->printCrossItem({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, refused, u"t"_s));
        auto printed = kdstest::shot(
            rig->service->printCrossItem({dish(u"2"_s, u"肉"_s)}, KdsPrintType::production, good, u"t"_s));
        QTRY_VERIFY(printed.isCompleted());
        for (int i = 0; i < 10 && !failed.isCompleted(); ++i) {
            rig->clock.advance(300);
            QTest::qWait(10);
        }
        QVERIFY(failed.isCompleted());
        QVERIFY(printed.value().ok);
        QVERIFY(!printed.value().error);
        QVERIFY(!failed.value().ok);
        QCOMPARE(failed.value().error,
                 std::optional<QString>(u"蓝牙打印机未返回成功（连接失败/超时/离线），第1份重试3次后仍失败"_s));
        const QList<PrintJob> jobs = rig->jobs.state();
        QCOMPARE(jobs.size(), 2);
        for (const PrintJob &job : jobs)
            QCOMPARE(job.error.isEmpty(), job.status == PrintJobStatus::success);
    }

    // The order engine prints a make or serve on every printer of the purpose at once, the lines of one
    // printer one after another: each printer gets its tickets in order, and every job has its own id even
    // when they are made in the same millisecond.
    void makeOrServeOnTwoPrinters_printsEveryLineOnEach_data()
    {
        QTest::addColumn<KdsPrintType>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("taken into making") << KdsPrintType::kitchen << u"制作单"_s;
        QTest::newRow("sent out") << KdsPrintType::production << u"出品单"_s;
    }
    void makeOrServeOnTwoPrinters_printsEveryLineOnEach()
    {
        QFETCH(KdsPrintType, type);
        QFETCH(QString, title);
        const QString purpose = nameOf(type);
        rig->setPrinters(
            {kdstest::networkPrinter(u"A"_s, *a, {purpose}), kdstest::networkPrinter(u"B"_s, *b, {purpose})});
        const QList<SalesDetail> lines = {dish(u"1"_s, u"鱼香肉丝"_s), dish(u"2"_s, u"米饭"_s, 2)};
        // One printer's queue, as the order engine runs it: a call per line, each waiting for the one before.
        auto queueOn = [](KdsPrintService &service, QList<SalesDetail> all, KdsPrintType kind, Printer printer,
                          QString ticketTitle) -> merrow::Task<int> {
            int ok = 0;
            for (const SalesDetail &line : all) {
                QList<SalesDetail> one;
                one.append(line);
                ok += (co_await service.printCrossItem(one, kind, printer, ticketTitle)).ok;
            }
            co_return ok;
        };
        const QList<Printer> printers = rig->state.state().localPrinterList;
        auto onA = kdstest::shot(queueOn(*rig->service, lines, type, printers[0], title));
        auto onB = kdstest::shot(queueOn(*rig->service, lines, type, printers[1], title));
        QTRY_VERIFY(onA.isCompleted() && onB.isCompleted());
        QCOMPARE(onA.value() + onB.value(), 4);
        QTRY_COMPARE(a->tickets().size(), 2);
        QTRY_COMPARE(b->tickets().size(), 2);
        for (FakeNetworkPrinter *p : {a, b}) {
            QCOMPARE(p->tickets()[0].title(), u"标题: "_s + title);
            QCOMPARE(printedDishes(p->tickets()[0]), QStringList{u"鱼香肉丝"_s});
            QCOMPARE(printedDishes(p->tickets()[1]), QStringList{u"米饭"_s});
            QVERIFY(p->tickets()[1].texts().contains(u"米饭"_s + QString(39, u' ') + u"x2 份"_s));
            QCOMPARE(p->tickets()[0].cuts, 1);
        }
        const QList<PrintJob> stored = rig->storedJobs();
        QCOMPARE(stored.size(), 4);
        const QString base = u"%1_%2_NO-88"_s.arg(rig->clock.nowMs()).arg(info(type).code);
        QSet<QString> ids;
        for (const PrintJob &job : stored) {
            ids.insert(job.id);
            QCOMPARE(job.status, PrintJobStatus::success);
            QVERIFY2(job.id.startsWith(base), qPrintable(job.id));
            QVERIFY(!job.detailLines.isEmpty());
            QCOMPARE(job.docType, title);
        }
        QCOMPARE(ids.size(), 4);
        QVERIFY(ids.contains(base));
    }

    // A ticket that printed stays printed when its job row cannot be written.
    void printedTicket_staysPrinted_whenTheJobTableFails()
    {
        kdstest::awaitTask(rig->db->adapter()->execute("DROP TABLE print_jobs"));
        const Printer map = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        const KdsPrintOutcome o = print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, map);
        QVERIFY(o.ok);
        QTRY_COMPARE(a->tickets().size(), 1);
        QCOMPARE(rig->jobs.state().first().status, PrintJobStatus::success);
        QVERIFY(logged(u"[打印任务] 持久化失败: "_s));
        QVERIFY(logged(u"[打印任务] 结果回写失败: "_s));
    }

    // Every line logged during one print carries that print's trace id.
    void printLogLines_carryTheTraceId()
    {
        const Printer map = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        QVERIFY(print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, map).ok);
        const QStringList lines = rig->databases.sandbox->logCapture->messages();
        QString request;
        QString done;
        for (const QString &l : lines) {
            if (l.contains(u"[打印] 收到打印请求"_s))
                request = l;
            if (l.contains(u"[打印] 打印成功"_s))
                done = l;
        }
        QVERIFY2(request.startsWith(u"[P-"_s), qPrintable(request));
        QCOMPARE(done.section(u']', 0, 0), request.section(u']', 0, 0));
    }

    // Stored templates that cannot be read in full print with the fallbacks; the text is kept aside once.
    void unreadableTemplates_areKeptAsideAndLogged()
    {
        const QString stored =
            uR"({"production":[{"id":"p1","paperWidth":"wide","lines":[{"type":"text","text":"自定义"}]}]})"_s;
        rig->setConfig([&](KdsConfig &c) { c.printTemplateJson = stored; });
        const Printer map = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        QVERIFY(print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, map).ok);
        QTRY_COMPARE(a->tickets().size(), 1);
        QCOMPARE(a->tickets()[0].texts(), QStringList{u"自定义"_s});
        QCOMPARE(rig->configStore.preferences.getString(QString::fromLatin1(KdsPrintService::templateBackupKey)),
                 std::optional<QString>(stored));
        QVERIFY(logged(u"[打印] 模板配置有无法读取的内容"_s));
    }

    void jobReprint_marksTheTicketAndUsesThePrintersPaper()
    {
        Printer narrow = kdstest::networkPrinter(u"A"_s, *a, {u"production"_s});
        narrow.paperWidth = 58;
        rig->setPrinters({narrow});
        const Printer map = narrow;
        QVERIFY(print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, map).ok);
        rig->hub.report(u"x"_s, u"鱼"_s, u"A"_s);
        // The printer has since been set to pictures.
        narrow.printMode = PrinterPrintMode::raster;
        rig->setPrinters({narrow});
        rig->clock.advance(1000);
        const PrintJob job = rig->jobs.state().first();
        QVERIFY(kdstest::awaitTask(rig->service->reprintJob(job)));
        QTRY_COMPARE(a->tickets().size(), 2);
        const kdstest::EscPosDocument again = a->tickets()[1];
        QVERIFY(again.lines.first().isImage());
        QCOMPARE(again.lines.first().image.width(), 384);
        const PrintJob after = rig->jobs.state().first();
        QCOMPARE(after.id, job.id);
        QCOMPARE(after.reprintCount, 1);
        QCOMPARE(after.status, PrintJobStatus::success);
        QCOMPARE(after.time, rig->clock.now());
        QCOMPARE(rig->storedJobs().first().reprintCount, 1);
        QVERIFY(!rig->hub.state().hasFailure());
        QCOMPARE(rig->jobs.state().size(), 1); // no new job
    }

    // A printer that goes by its older connection kind (no link type) keeps no link type in its jobs: the
    // reprint reaches it the way its tickets did.
    void jobReprint_ofAPrinterWithoutALinkType_reachesItAgain()
    {
        Printer older = kdstest::networkPrinter(u"O"_s, *a, {u"production"_s});
        older.linkType.reset();
        older.connectionType = PrinterConnectionType::network;
        rig->setPrinters({older});
        QVERIFY(print({dish(u"1"_s, u"鱼"_s)}, KdsPrintType::production, older).ok);
        QTRY_COMPARE(a->tickets().size(), 1);
        const PrintJob job = rig->jobs.state().first();
        QCOMPARE(job.linkType, QString());
        QVERIFY(kdstest::awaitTask(rig->service->reprintJob(job)));
        QTRY_COMPARE(a->tickets().size(), 2);
        QVERIFY(a->tickets()[1].texts().first().startsWith(u"[重印]"_s));
    }

    void reprintMark_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("title line holds the doc type")
            << QStringList{uR"({"type":"text","content":"出品单","align":"center","bold":true,"size":2})"_s,
                           uR"({"type":"text","content":"鱼 x1","align":"left","bold":false,"size":0})"_s}
            << u"[重印]出品单"_s << 2;
        QTest::newRow("blanks around it")
            << QStringList{uR"({"type":"text","content":"  出品单 A12 "})"_s} << u"[重印]出品单 A12"_s << 1;
        QTest::newRow("no line holds it") << QStringList{u"*鱼*"_s} << u"[重印]出品单"_s << 2;
    }
    void reprintMark()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, first);
        QFETCH(int, count);
        PrintJob job = storedJob(*a, stored);
        job.paperFeed = 0;
        job.beep = 0;
        QVERIFY(kdstest::awaitTask(rig->service->reprintJob(job)));
        QTRY_COMPARE(a->tickets().size(), 1);
        const kdstest::EscPosDocument t = a->tickets()[0];
        QCOMPARE(t.texts().size(), count);
        QCOMPARE(t.texts().first(), first);
        QCOMPARE(t.feeds.size(), 0);
        QCOMPARE(t.beeps, 0);
        QCOMPARE(t.cuts, 1);
        if (count == 2 && stored.size() == 1) {
            QCOMPARE(t.lines[0].align, 1);
            QCOMPARE(t.lines[0].widthMag, 3);
            QVERIFY(t.lines[0].bold);
            QCOMPARE(t.texts()[1], u"鱼"_s);
            QVERIFY(t.lines[1].bold);
        }
    }

    void jobReprint_withAGoneLogo_printsABlankInItsPlace()
    {
        const PrintJob job = storedJob(*a,
                                       {uR"({"type":"imgRef","templateId":"deleted","area":"header","index":0})"_s,
                                        uR"({"type":"text","content":"出品单"})"_s});
        QVERIFY(kdstest::awaitTask(rig->service->reprintJob(job)));
        QTRY_COMPARE(a->tickets().size(), 1);
        QCOMPARE(a->tickets()[0].texts(), (QStringList{u" "_s, u"[重印]出品单"_s}));
        QVERIFY(logged(u"[打印] 重印图片引用解析失败，已跳过 行:"_s));
    }

    void jobReprint_failure_keepsTheCountAndRecordsTheReason()
    {
        b->refuse();
        PrintJob job = storedJob(*b, {u"出品单"_s});
        job.reprintCount = 2;
        kdstest::awaitTask(rig->db->insertPrintJob(job));
        QVERIFY(!kdstest::awaitTask(rig->service->reprintJob(job)));
        const PrintJob after = rig->jobs.state().first();
        QCOMPARE(after.status, PrintJobStatus::failed);
        QCOMPARE(after.reprintCount, 2);
        QCOMPARE(after.error, u"网口打印机未返回成功（连接失败/超时/离线），第1份重试3次后仍失败"_s);
        QCOMPARE(rig->storedJobs().first().status, PrintJobStatus::failed);
    }

    // A dish line again on every enabled printer of the purpose, stopping at the first failure, with one
    // trace row per printer tried.
    void dishLineReprint_stopsAtTheFirstFailure()
    {
        Printer broken = kdstest::networkPrinter(u"B"_s, *b, {u"kitchen"_s});
        Printer fine = kdstest::networkPrinter(u"A"_s, *a, {u"kitchen"_s});
        Printer otherPurpose = kdstest::networkPrinter(u"C"_s, *a, {u"label"_s});
        b->refuse();
        rig->setPrinters({otherPurpose, broken, fine});
        const KdsReprintResult r =
            kdstest::awaitTask(rig->service->reprintItemByType(dish(u"1"_s, u"鱼"_s), KdsPrintType::kitchen));
        QCOMPARE(r.status, KdsReprintStatus::failed);
        QTest::qWait(50);
        QVERIFY(a->tickets().isEmpty());
        auto traces = [this] {
            return kdstest::awaitTask(rig->db->searchItemTraces(u"鱼"_s, std::nullopt, QString(), QString()));
        };
        QTRY_COMPARE(traces().size(), 1);
        const ItemTraceLog trace = traces().first();
        QCOMPARE(trace.eventType, u"reprint"_s);
        QCOMPARE(trace.result, std::optional<QString>(u"failed"_s));
        QCOMPARE(trace.printerName, std::optional<QString>(u"B"_s));
        QCOMPARE(trace.printerLinkType, std::optional<QString>(u"network"_s));
        // A printer that cannot be reached reads offline before anything is sent.
        QCOMPARE(trace.error, std::optional<QString>(u"打印机状态异常：离线"_s));
        QCOMPARE(trace.spuId, std::optional<QString>(u"spu-1"_s));
        QCOMPARE(trace.qty, std::optional<double>(1));
        QCOMPARE(rig->jobs.state().first().docType, u"制作单"_s);

        rig->setPrinters({fine});
        QCOMPARE(
            kdstest::awaitTask(rig->service->reprintItemByType(dish(u"1"_s, u"鱼"_s), KdsPrintType::kitchen)).status,
            KdsReprintStatus::success);
        QTRY_COMPARE(a->tickets().size(), 1);
        QCOMPARE(a->tickets()[0].title(), u"标题: 重印制作单"_s);
        QCOMPARE(
            kdstest::awaitTask(rig->service->reprintItemByType(dish(u"1"_s, u"鱼"_s), KdsPrintType::receipt)).status,
            KdsReprintStatus::noPrinter);
    }

    // A reprint of a served dish (the history's line: sent out, its last write's quantities at 0) stands for
    // what was served, in the row and the totals; its title keeps to one line of 80 mm paper.
    void dishLineReprint_ofAServedDish_printsTheServedQuantity_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("title");
        QTest::newRow("production") << int(KdsPrintType::production) << u"标题: 重印出品单"_s;
        QTest::newRow("label") << int(KdsPrintType::label) << u"标题: 重印出品标签"_s;
    }
    void dishLineReprint_ofAServedDish_printsTheServedQuantity()
    {
        QFETCH(int, purpose);
        QFETCH(QString, title);
        const auto type = KdsPrintType(purpose);
        rig->setPrinters({kdstest::networkPrinter(u"A"_s, *a, {nameOf(type)})});
        // The full default layout for both purposes (the label's own has no title and no totals).
        PrintTemplateMap templates = PrintTemplateManager::defaultTemplates();
        for (auto &[name, list] : templates)
            if (name == nameOf(type))
                list = {PrintTemplateManager::defaultTemplate(nameOf(type), u"重印"_s)};
        rig->setConfig(
            [&templates](KdsConfig &c) { c.printTemplateJson = PrintTemplateManager::templatesToJson(templates); });
        SalesDetail served = dish(u"7"_s, u"红烧肉"_s, 0);
        served.salesQty = 3;
        served.crossoutNum = 2;
        served.outNum = 1;
        served.salesPrice = 18;
        QCOMPARE(kdstest::awaitTask(rig->service->reprintItemByType(served, type)).status, KdsReprintStatus::success);
        QTRY_COMPARE(a->tickets().size(), 1);
        const kdstest::EscPosDocument ticket = a->tickets()[0];
        QCOMPARE(ticket.title(), title);
        QCOMPARE(ticket.lines.first().widthMag, 2); // one size down from large: 18 and 16 columns do not fit 16
        const QStringList texts = ticket.texts();
        QVERIFY2(std::any_of(texts.begin(), texts.end(),
                             [](const QString &t) { return t.startsWith(u"红烧肉"_s) && t.endsWith(u" x2 份"_s); }),
                 qPrintable(texts.join(u" | "_s)));
        QVERIFY2(texts.contains(u"合计数量: 2.0"_s), qPrintable(texts.join(u" | "_s)));
        QVERIFY2(texts.contains(u"合计金额: 36.00"_s), qPrintable(texts.join(u" | "_s)));
    }

    void failureHub_allowsOneDialogPerEightSeconds()
    {
        QVERIFY(rig->service->reportFailure(u"e"_s, u"鱼"_s, u"A"_s));
        QVERIFY(!rig->service->reportFailure(u"e"_s, u"肉"_s, u"A"_s));
        QCOMPARE(rig->hub.state().totalFailures(), 2);
    }
};
KDS_TEST_CLASS(KdsPrintServiceTest)

#include "kds_print_service_test.moc"
