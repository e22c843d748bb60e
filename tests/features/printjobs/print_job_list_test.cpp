/*
 * Drives the print-job list's controller without any QML: its cards, chips, reprints, retention
 * setting and clearing. Each test fills the job list or the table, calls makePage(), and then
 * reads the page's rows or runs one of its tasks. Tasks that ask the user are started first,
 * answered through the shared dialog service, and only then awaited. Printing tasks are run to
 * their end on the rig's clock against a printer on the loopback. Results are checked on the page,
 * in the job list, in the stored rows and in the notice, depending on the test.
 */
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/printing_rig.h"
#include "features/printjobs/print_job_list_controller.h"

#include "log_capture.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kds;

namespace {

SalesDetail dishLine(const QString &id, const QString &name)
{
    SalesDetail d;
    d.id = id;
    d.salesId = u"S1"_s;
    d.salesNo = u"NO-88"_s;
    d.itemName = name;
    d.currCrossoutNum = 1;
    d.unitName = u"份"_s;
    return d;
}

// The time is in milliseconds since the epoch and decides which jobs count as newest. Link,
// channel, order number and error stay unset, so a test sets only what it is about. The one
// default line gives a job some detail; pass {} for a job without any.
PrintJob job(const QString &id, PrintJobStatus status, qint64 timeMs, QStringList lines = {u"出品单"_s})
{
    PrintJob j;
    j.id = id;
    j.docType = u"出品单"_s;
    j.status = status;
    j.time = QDateTime::fromMSecsSinceEpoch(timeMs);
    j.detailLines = std::move(lines);
    j.printerName = u"P"_s;
    return j;
}

// A database whose deletes fail, for the clear that must not pretend.
class RefusingDeletes final : public merrow::DatabaseAdapter
{
public:
    // Shares ownership of the wrapped adapter, so the wrapper can be handed on without keeping the
    // original alive elsewhere.
    explicit RefusingDeletes(std::shared_ptr<merrow::DatabaseAdapter> inner)
        : m_inner(std::move(inner))
    { }
    merrow::Task<void> open() override { return m_inner->open(); }
    merrow::Task<merrow::SqlRows> query(merrow::SqlText table, merrow::QueryOptions options = {}) override
    {
        return m_inner->query(std::move(table), std::move(options));
    }
    merrow::Task<merrow::SqlRows> rawQuery(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        return m_inner->rawQuery(std::move(statement), std::move(args));
    }
    merrow::Task<qint64> insert(merrow::SqlText table, Json values) override
    {
        return m_inner->insert(std::move(table), std::move(values));
    }
    merrow::Task<qint64> update(merrow::SqlText table, Json values, merrow::SqlText where,
                                merrow::SqlArgs whereArgs) override
    {
        return m_inner->update(std::move(table), std::move(values), std::move(where), std::move(whereArgs));
    }
    // Not a coroutine, so the exception leaves at the call itself and not when a task is awaited.
    // Its text is what clearFailure_isToldAndTheListReloads() looks for in the notice. Only this
    // path is cut: a delete sent as a raw statement would still reach the inner adapter.
    merrow::Task<qint64> remove(merrow::SqlText, merrow::SqlText, merrow::SqlArgs) override
    {
        throw std::runtime_error("disk I/O error");
    }
    merrow::Task<qint64> rawUpdate(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        return m_inner->rawUpdate(std::move(statement), std::move(args));
    }
    merrow::Task<void> execute(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        return m_inner->execute(std::move(statement), std::move(args));
    }
    merrow::Task<void> batchInsert(merrow::SqlText table, QStringList columns,
                                   std::vector<merrow::SqlArgs> rows) override
    {
        return m_inner->batchInsert(std::move(table), std::move(columns), std::move(rows));
    }
    QString path() const override { return m_inner->path(); }

private:
    std::shared_ptr<merrow::DatabaseAdapter> m_inner;
};

} // namespace

// Lets card_data() put whole jobs in a column that QFETCH reads back. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(kds::PrintJob)

class PrintJobListTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;
    std::unique_ptr<DialogService> dialogs;
    std::unique_ptr<KdsTexts> texts;
    std::unique_ptr<Router> router;
    // Null until a test calls makePage(), so cardIds() and chipLabels() must not be used before
    // that.
    std::unique_ptr<PrintJobListController> page;

    // A null database means the rig's own. The job list, print service and configuration come from
    // the rig either way, so a test that passes another database changes the page's storage alone.
    void makePage(KdsDatabase *database = nullptr)
    {
        page = std::make_unique<PrintJobListController>(
            PrintJobListController::Deps{ScreenTools{*router, *dialogs, *texts, {}}, rig->jobs, *rig->service,
                                         database ? *database : *rig->db, *rig->config});
    }
    QStringList cardIds() const
    {
        QStringList ids;
        for (const PrintJobCardView &c : page->cardRows())
            ids.append(c.key);
        return ids;
    }
    QStringList chipLabels() const
    {
        QStringList out;
        for (const QVariant &chip : page->chips())
            out.append(chip.toMap().value(u"label"_s).toString());
        return out;
    }

private Q_SLOTS:
    // Runs before every test function and again for each data row, so no job, setting or notice
    // carries over. The texts are fixed to Chinese because the expected strings are, whatever the
    // machine's locale. The dialogs and the router take the rig's clock, so the rig must be built
    // first.
    void init()
    {
        rig = std::make_unique<kdstest::PrintingRig>();
        dialogs = std::make_unique<DialogService>(rig->clock);
        texts = std::make_unique<KdsTexts>(QLocale(QLocale::Chinese, QLocale::China));
        router = std::make_unique<Router>(rig->clock, [] { return true; });
    }
    // Taken down in reverse order of use: the page was built over the router and the rig, and the
    // router over the rig's clock.
    void cleanup()
    {
        page.reset();
        router.reset();
        rig.reset();
    }

    // Opening with an empty list reads the 200 newest stored jobs; a filled list is not read again.
    void opening_loadsTheNewestStoredJobsOnce()
    {
        // The times rise with the index, so J249 is the newest. The 200 newest of the 250 are J249
        // down to J50, since 249 - 199 = 50.
        for (int i = 0; i < 250; ++i)
            kdstest::awaitTask(rig->db->insertPrintJob(job(u"J%1"_s.arg(i), PrintJobStatus::success, 1'000'000 + i)));
        makePage();
        kdstest::awaitTask(page->loadFromDb());
        QCOMPARE(page->cardRows().size(), 200);
        QCOMPARE(page->cardRows().first().key, u"J249"_s);
        QCOMPARE(page->cardRows().last().key, u"J50"_s);

        // The table still holds the 250 jobs, so a second read would show in the cards; only the
        // job in memory may appear.
        rig->jobs.setAll({job(u"mem"_s, PrintJobStatus::failed, 5)});
        kdstest::awaitTask(page->loadFromDb());
        QCOMPARE(cardIds(), QStringList{u"mem"_s});
    }

    // The chips count the whole list whatever the filter; printing jobs count under neither.
    void chipsAndFilter()
    {
        // One job is still printing: it appears among the four cards of the unfiltered list, but
        // the chips count two successes and one failure.
        rig->jobs.setAll({job(u"a"_s, PrintJobStatus::success, 3), job(u"b"_s, PrintJobStatus::failed, 2),
                          job(u"c"_s, PrintJobStatus::printing, 1), job(u"d"_s, PrintJobStatus::success, 0)});
        makePage();
        QCOMPARE(chipLabels(), (QStringList{u"全部"_s, u"成功(2)"_s, u"失败(1)"_s}));
        // Chips are chosen by position: 0 is all, 1 the successes, 2 the failures.
        page->selectChip(2);
        QCOMPARE(cardIds(), QStringList{u"b"_s});
        QCOMPARE(chipLabels(), (QStringList{u"全部"_s, u"成功(2)"_s, u"失败(1)"_s}));
        QVERIFY(page->chips().at(2).toMap().value(u"selected"_s).toBool());
        page->selectChip(1);
        QCOMPARE(cardIds(), (QStringList{u"a"_s, u"d"_s}));
        page->selectChip(0);
        QCOMPARE(cardIds().size(), 4);
        // The page follows the list as it changes, with no reload asked for.
        rig->jobs.setAll({});
        QVERIFY(page->isEmpty());
    }

    void card_data()
    {
        QTest::addColumn<PrintJob>("job");
        QTest::addColumn<bool>("canReprint");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("orderNo");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("reason");
        // Two kinds of line that must not be shown raw: emphasis marks, which are dropped, and an
        // image, which becomes a placeholder. card() expects the expanded text to be the bare
        // word, then "[图片]".
        PrintJob failed = job(u"f"_s, PrintJobStatus::failed, 0, {u"*鱼*"_s, uR"({"type":"img","data":"x"})"_s});
        failed.channel = u"MT"_s;
        failed.salesNo = u"A12"_s;
        failed.error = u"打印机状态异常：缺纸"_s;
        QTest::newRow("failed with lines")
            << failed << true << u"美团"_s << u"A12"_s << u"打印明细（2 行）"_s << u"打印机状态异常：缺纸"_s;
        PrintJob bare = job(u"b"_s, PrintJobStatus::success, 0, {});
        // A channel code without a known name is shown as it is, while a job with no channel at
        // all, as in the last row, shows a dash.
        bare.channel = u"ZZ"_s;
        QTest::newRow("no lines, unknown channel, no order number")
            << bare << false << u"ZZ"_s << u"-"_s << u"（无明细）"_s << QString();
        QTest::newRow("printing") << job(u"p"_s, PrintJobStatus::printing, 0) << false << u"-"_s << u"-"_s
                                  << u"打印明细（1 行）"_s << QString();
    }
    void card()
    {
        QFETCH(PrintJob, job);
        QFETCH(bool, canReprint);
        QFETCH(QString, source);
        QFETCH(QString, orderNo);
        QFETCH(QString, detail);
        QFETCH(QString, reason);
        rig->jobs.setAll({job});
        makePage();
        const PrintJobCardView card = page->cardRows().first();
        QCOMPARE(card.canReprint, canReprint);
        // The rows are read by position: 1 is the order number, 2 the source, 3 the item with its
        // amount, and 4 the failure reason.
        QCOMPARE(card.rows.at(1).toMap().value(u"value"_s).toString(), orderNo);
        QCOMPARE(card.rows.at(2).toMap().value(u"value"_s).toString(), source);
        // No data row sets an amount, so this is what a card shows in its absence.
        QVERIFY(card.rows.at(3).toMap().value(u"value"_s).toString().endsWith(u"　×1 份"_s));
        QCOMPARE(card.detailHeader, detail);
        // The reason row exists only for a job with an error; it is left out and not shown blank.
        QCOMPARE(card.rows.size(), reason.isEmpty() ? 4 : 5);
        if (!reason.isEmpty())
            QCOMPARE(card.rows.at(4).toMap().value(u"value"_s).toString(), reason);
        QVERIFY(!card.expanded);
        // Expanding is tried only where there is something to expand. The cards are read again
        // after the toggle because the first one is a copy taken before it.
        if (card.hasDetail) {
            page->toggleDetails(job.id);
            QVERIFY(page->cardRows().first().expanded);
            if (job.id == u"f"_s)
                QCOMPARE(page->cardRows().first().detailText, u"鱼\n[图片]"_s);
        }
    }

    // A ticket the printer's status refused is a failed job; once the paper is in, the reprint from the
    // list prints it, marks the job printed and takes the printer's failures off the badge.
    void failedJob_reprint_printsAndClearsTheBadge()
    {
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        printer.setHealth(kdstest::FakeNetworkPrinter::Health::paperOut);
        const Printer local = kdstest::networkPrinter(u"A"_s, printer, {u"production"_s});
        rig->setPrinters({local});
        // The print waits on both the clock and a real socket, so finishTask() moves the rig's
        // clock on at the loopback pace until the task ends.
        const KdsPrintOutcome outcome = kdstest::finishTask(
            rig->clock,
            rig->service->printCrossItem({dishLine(u"1"_s, u"鱼"_s)}, KdsPrintType::production, local, u"出品单"_s),
            kdstest::kLoopbackPace);
        QVERIFY(!outcome.ok);
        // The test reports the failure itself to put it on the badge. It goes under the name "A",
        // the name of the printer the reprint later succeeds on, which is how the count can drop
        // back to 0.
        rig->service->reportFailure(outcome.error.value_or(QString()), u"鱼"_s, u"A"_s);
        QCOMPARE(rig->hub.state().totalFailures(), 1);
        makePage();
        QCOMPARE(page->cardRows().size(), 1);
        QCOMPARE(page->cardRows().first().statusTone, u"failed"_s);
        QVERIFY(page->cardRows().first().canReprint);

        printer.setHealth(kdstest::FakeNetworkPrinter::Health::healthy);
        const QString id = page->cardRows().first().key;
        const bool ok =
            kdstest::finishTask(rig->clock, page->runReprint(rig->jobs.state().first()), kdstest::kLoopbackPace);
        QVERIFY(ok);
        // Only one ticket, and it opens with the reprint mark: the attempt made without paper left
        // none behind.
        QTRY_COMPARE(printer.tickets().size(), 1);
        QVERIFY(printer.tickets().first().texts().first().startsWith(u"[重印]"_s));
        // The same key shows that the reprint updated the job in place and did not add a second
        // one.
        QCOMPARE(page->cardRows().first().key, id);
        QCOMPARE(page->cardRows().first().statusTone, u"success"_s);
        QCOMPARE(page->cardRows().first().reprintedText, u"已重印 1 次"_s);
        QCOMPARE(rig->hub.state().totalFailures(), 0);
        QCOMPARE(dialogs->noticeText(), u"重印已发送"_s);
        QCOMPARE(rig->storedJobs().first().status, PrintJobStatus::success);
    }

    void reprintFailure_showsTheReasonOfThisReprint()
    {
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        // Listening first gives the printer a port to store in the job; refusing then makes the
        // connection to that port fail.
        printer.refuse();
        PrintJob stored = job(u"x"_s, PrintJobStatus::failed, 0);
        // The job carries its own link, address and port, and this test sets up no printer for it.
        stored.linkType = u"network"_s;
        stored.ip = printer.host();
        stored.port = printer.port();
        stored.error = u"旧原因"_s;
        rig->jobs.setAll({stored});
        makePage();
        QVERIFY(!kdstest::finishTask(rig->clock, page->runReprint(stored), kdstest::kLoopbackPace));
        QVERIFY(dialogs->noticeIsError());
        // The expected reason is read from the list after the attempt, so the job there has to
        // hold the new one. Were the old reason left in place, this line could still pass, which
        // is why the next check rules it out by name.
        QCOMPARE(dialogs->noticeText(), u"重印失败："_s + rig->jobs.state().first().error);
        QVERIFY(!dialogs->noticeText().contains(u"旧原因"_s));
    }

    void retention_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        // Numbers are brought into the range 1 to 365: 0 becomes 1 and 999 becomes 365. Text that
        // is no number gives 30, which is also what the dialog opens with. Blanks around a number
        // are ignored.
        QTest::newRow("0") << u"0"_s << 1;
        QTest::newRow("999") << u"999"_s << 365;
        QTest::newRow("letters") << u"abc"_s << 30;
        QTest::newRow("empty") << u""_s << 30;
        QTest::newRow("blanks around 45") << u" 45 "_s << 45;
    }
    void retention()
    {
        QFETCH(QString, typed);
        QFETCH(int, saved);
        makePage();
        // The task has to be started without waiting for it: it opens the dialog and ends only
        // once the dialog is answered, so awaiting it here would never return.
        auto done = kdstest::shot(page->runRetention());
        DialogRequest *dialog = dialogs->current();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"打印任务设置"_s);
        auto *field = qobject_cast<PrintJobRetentionDialog *>(dialog->controller());
        QCOMPARE(field->text(), u"30"_s);
        field->setText(typed);
        // Button 1 confirms and button 0 cancels, here as in the clear dialog.
        dialog->answer(1);
        QTRY_VERIFY(done.isCompleted());
        QCOMPARE(rig->config->state().printJobRetentionDays, saved);
        QCOMPARE(dialogs->noticeText(), u"已保存：打印任务保留 %1 天"_s.arg(saved));
    }

    // A retention the store refuses to write: the red notice in the page's words with the store's reason, no
    // "saved" notice, and the store's error in the log.
    void retention_refusedWrite_isShownAndLogged()
    {
        auto logs = kdstest::LogCapture::install();
        makePage();
        // Writes start to fail only now, after the page is built, so the refusal can come only
        // from saving the retention.
        rig->configStore.preferences.setFailWrites(true);
        auto done = kdstest::shot(page->runRetention());
        qobject_cast<PrintJobRetentionDialog *>(dialogs->current()->controller())->setText(u"7"_s);
        dialogs->current()->answer(1);
        QTRY_VERIFY(done.isCompleted());
        QVERIFY(dialogs->isNoticeShown());
        // Built from the same text key as the page's notice, so a change of wording does not break
        // the test; the store's own reason fills the placeholder.
        QCOMPARE(dialogs->noticeText(), texts->current().format(tk::save_failed, u"writes refused"_s));
        QVERIFY(dialogs->noticeIsError());
        QVERIFY2(logs->contains(u"偏好设置保存失败"_s), qPrintable(logs->messages().join(u'\n')));
    }

    void retentionCancel_changesNothing()
    {
        makePage();
        auto done = kdstest::shot(page->runRetention());
        qobject_cast<PrintJobRetentionDialog *>(dialogs->current()->controller())->setText(u"5"_s);
        // The 5 typed above is dropped, and the setting stays at the 30 it started with.
        dialogs->current()->answer(0);
        QTRY_VERIFY(done.isCompleted());
        QCOMPARE(rig->config->state().printJobRetentionDays, 30);
    }

    void clear_emptiesTheListAndTheTable()
    {
        // The job goes into the table and the list separately, because clearing has to empty both
        // and each is checked on its own below.
        kdstest::awaitTask(rig->db->insertPrintJob(job(u"old"_s, PrintJobStatus::success, rig->clock.nowMs() - 1000)));
        rig->jobs.setAll({job(u"old"_s, PrintJobStatus::success, rig->clock.nowMs() - 1000)});
        makePage();
        auto done = kdstest::shot(page->runClear());
        QCOMPARE(dialogs->current()->title(), u"清空打印任务"_s);
        QCOMPARE(dialogs->current()->buttonTexts(), (QStringList{u"取消"_s, u"清空"_s}));
        dialogs->current()->answer(1);
        QTRY_VERIFY(done.isCompleted());
        QVERIFY(page->isEmpty());
        QVERIFY(rig->storedJobs().isEmpty());
    }

    // A delete that fails is told, and the list shows again what the table still holds.
    void clearFailure_isToldAndTheListReloads()
    {
        kdstest::awaitTask(rig->db->insertPrintJob(job(u"kept"_s, PrintJobStatus::success, rig->clock.nowMs() - 1000)));
        rig->jobs.setAll({job(u"kept"_s, PrintJobStatus::success, rig->clock.nowMs() - 1000)});
        // Wraps the adapter behind the rig's own database, so reads still find the row stored
        // above and only the delete fails.
        KdsDatabase refusing(std::make_shared<RefusingDeletes>(rig->databases.adapter(merrow::DatabaseCategory::base)),
                             rig->clock);
        makePage(&refusing);
        auto done = kdstest::shot(page->runClear());
        dialogs->current()->answer(1);
        QTRY_VERIFY(done.isCompleted());
        QVERIFY(dialogs->noticeIsError());
        QVERIFY(dialogs->noticeText().contains(u"disk I/O error"_s));
        // The job is back on the page because its row is still in the table; an empty list here
        // would claim a clear that never happened.
        QCOMPARE(cardIds(), QStringList{u"kept"_s});
    }
};

KDS_TEST_CLASS(PrintJobListTest)
#include "print_job_list_test.moc"
