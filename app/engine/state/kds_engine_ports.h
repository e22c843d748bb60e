#pragma once

#include "core/app_export.h"
#include "engine/state/kds_print_type.h"
#include "records/printer.h"
#include "records/sales_detail.h"

#include "merrow/core/task.h"
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kds {

struct KdsConfig;

// What the order engine asks of the voice service (KdsAudioService implements it). Every play call
// returns at once: the service applies its own switches, queues the speech and records the call in the
// display state. Tests use a recording fake.
class KDS_APP_EXPORT KdsAnnouncements
{
public:
    virtual ~KdsAnnouncements() = default;

    virtual void playNewOrderDetail(const SalesDetail &line) = 0;
    virtual void playAddItem(const SalesDetail &line) = 0;
    virtual void playUrge(const SalesDetail &line, int urgeCount) = 0;
    virtual void playCalledDish(const SalesDetail &line) = 0;
    virtual void playTimeout(const QString &label, const SalesDetail &line, int count) = 0;
    // The text of a number call; never speaks.
    virtual QString buildCallText(const QString &number, const std::optional<SalesDetail> &sample,
                                  const std::optional<QString> &tableName) = 0;
    // Speaks a call on this display, repeated as configured.
    virtual void playCallNumber(const QString &number, const std::optional<QString> &tableName,
                                const std::optional<QString> &queueName, const std::optional<int> &personNum,
                                const std::optional<SalesDetail> &sample,
                                const std::optional<QString> &callTemplate) = 0;
};

// The outcome of reprinting one dish line for a purpose; its name is shown when it is not success.
enum class KdsReprintStatus { success, noPrinter, failed };
KDS_APP_EXPORT QString reprintStatusName(KdsReprintStatus status); // "success", "noPrinter", "failed"

struct KdsReprintResult
{
    KdsReprintStatus status = KdsReprintStatus::success;
    bool operator==(const KdsReprintResult &) const = default;
};

// The outcome of one ticket: its own failure reason, never another print's.
struct KdsPrintOutcome
{
    bool ok = false;
    std::optional<QString> error;
};

// A ticket template's identity and paper width, as the template catalogue of the printing engine knows it.
struct KdsTemplateRef
{
    QString id;
    std::optional<qint64> paperWidth;
};
// Purpose name to its templates, in the catalogue's order.
using KdsTemplateCatalog = QList<std::pair<QString, QList<KdsTemplateRef>>>;

// What the order engine asks of the ticket printing engine (KdsPrintService and the failure hub
// implement it). Tests use a recording fake.
class KDS_APP_EXPORT KdsTicketPrinting
{
public:
    virtual ~KdsTicketPrinting() = default;

    // Prints one ticket of lines for the purpose on the printer; never throws for a refused or failed print.
    // The printer is read before the first wait, so the caller's printer need only outlive the call.
    [[nodiscard]] virtual merrow::Task<KdsPrintOutcome> printCrossItem(QList<SalesDetail> lines, KdsPrintType type,
                                                                       const Printer &printer, QString title) = 0;
    // Records a failed ticket with the failure hub; true when the failure dialog may show now (none shown
    // yet, or more than 8 s since the last one).
    virtual bool reportFailure(const QString &error, const QString &item, const QString &printer) = 0;
    // The ticket templates of the configuration as printing reads them (the built-ins when none are stored):
    // the paper width an old printer without one is given.
    virtual KdsTemplateCatalog ticketTemplates(const KdsConfig &config) = 0;
    // The dish line again, as a fresh ticket, on every enabled local printer of the purpose, one after another,
    // stopping at the first failure.
    [[nodiscard]] virtual merrow::Task<KdsReprintResult> reprintItemByType(SalesDetail line, KdsPrintType type) = 0;
};

} // namespace kds
