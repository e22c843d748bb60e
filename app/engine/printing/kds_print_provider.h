#pragma once

#include "core/app_export.h"
#include "core/log/app_logger.h"
#include "engine/printing/print_job_record.h"
#include "engine/printing/print_service.h"
#include "engine/printing/print_template.h"
#include "engine/state/kds_engine_ports.h"
#include "merrow/trace/trace_context.h"
#include "records/print_job.h"

#include "merrow/core/task.h"
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace merrow {
class Clock;
class PreferencesStore;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;
class KdsDatabase;
class KdsStateNotifier;
class PrintFailHub;
class PrintJobListNotifier;
class PrintService;
class PrinterStatusNotifier;
struct KdsConfig;
struct KdsState;

// The entry point of ticket printing: turns dish lines of the order state into one ticket on one printer
// and keeps a job record of the attempt; reprints a dish line or a stored job. It resolves the printer and
// the template, has the content built, records the job, asks a network printer for its status first,
// hands the print data to the printer sender and writes the outcome back to the job. Every call answers
// with its own outcome. With the failure hub it is what the order engine prints through.
class KDS_APP_EXPORT KdsPrintService final : public KdsTicketPrinting
{
public:
    // Where the display keeps the stored templates it could not read, before anything is saved over them.
    static inline const char *const templateBackupKey = "print_template_json_backup";

    struct Deps
    {
        KdsConfigNotifier &config;
        KdsStateNotifier &state;
        PrintJobListNotifier &jobs;
        PrinterStatusNotifier &printerStatus;
        PrintService &sender;
        PrintFailHub &failHub;
        KdsDatabase &database;
        merrow::PreferencesStore &preferences;
        AppLogQueue &logQueue;
        merrow::Clock &clock;
    };

    explicit KdsPrintService(Deps deps);

    // True when the printer took the ticket; otherwise the reason, none when nothing was tried (printer
    // disabled, nothing to print).
    [[nodiscard]] merrow::Task<KdsPrintOutcome> printCrossItem(QList<SalesDetail> lines, KdsPrintType type,
                                                               const Printer &printer, QString title) override;
    // The same on the default printer: the cashier PC's printer the configuration names (outPtinter), else
    // the default enabled local printer, else the first enabled one; none when there is none.
    [[nodiscard]] merrow::Task<KdsPrintOutcome> printOnDefaultPrinter(QList<SalesDetail> lines, KdsPrintType type,
                                                                      QString title);
    bool reportFailure(const QString &error, const QString &item, const QString &printer) override;
    // The identity and paper width of every template the configuration's catalogue holds.
    KdsTemplateCatalog ticketTemplates(const KdsConfig &config) override;

    [[nodiscard]] merrow::Task<KdsReprintResult> reprintItemByType(SalesDetail line, KdsPrintType type) override;
    // The stored job again, from its detail lines, on its printer; updates that job.
    [[nodiscard]] merrow::Task<bool> reprintJob(PrintJob job);

    // The print's reason for a failure that escaped the sender.
    static QString normalizePrintError(std::exception_ptr error);

private:
    // The sender's answer, or what escaped it.
    struct SendAttempt
    {
        PrintSendResult sent;
        std::exception_ptr thrown;
    };

    merrow::Task<KdsPrintOutcome> printTraced(QList<SalesDetail> lines, KdsPrintType type,
                                              std::optional<Printer> printer, QString title);
    // The printer given or, none, the default printer.
    merrow::TracedTask<KdsPrintOutcome> printInner(QList<SalesDetail> lines, KdsPrintType type,
                                                   std::optional<Printer> printer, QString title);
    std::optional<Printer> defaultPrinter(const KdsConfig &config, const KdsState &state);
    merrow::Task<PrintJob> insertPrintJob(const QList<SalesDetail> &lines, const KdsState &state,
                                          const Printer &printer, const PrintTicket &ticket, const QString &templateId,
                                          KdsPrintType type);
    merrow::Task<SendAttempt> send(Printer printer, PrintTicket ticket);
    merrow::Task<void> finishJob(PrintJob job, QString reason, bool ok);
    // The job as it now stands, in memory and then in the table; a storage error is only logged.
    merrow::Task<void> storeJobResult(PrintJob job, const QString &failureLog);
    void logPrintJob(const PrintJob &job);
    QString newJobId(KdsPrintType type, const QString &salesNo);
    // The templates of the configuration; a text that cannot be read in full is logged and kept aside once.
    PrintTemplateMap templates(const KdsConfig &config);
    void traceReprint(const SalesDetail &line, const Printer &printer, bool ok, const QString &error);

    Deps m_deps;
    AppLogger m_log;
    qint64 m_idMs = -1;
    QHash<QString, int> m_idsThisMs;
    QString m_checkedTemplateText;
};

} // namespace kds
