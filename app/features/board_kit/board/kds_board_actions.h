#pragma once

#include "core/app_export.h"
#include "engine/orders/kds_line_writes.h"
#include "link/kds_ws_message.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"

#include "merrow/core/task.h"
#include <QList>
#include <QUrl>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

class DialogService;
class KdsConfigNotifier;
class KdsOrderDisplay;
class KdsOrderLoads;
class KdsOrderWrites;
class KdsStateNotifier;
class KdsTexts;

// What a cook's tap on a kitchen board does (the normal board's and the split board's): the quantity and
// confirmation dialogs, the engine call with the line, the step and the quantity, and the notices of its
// outcome. The engine makes the copies of the lines and the ticket title. Every task completes when its
// dialogs are answered and its requests have replied.
class KDS_APP_EXPORT KdsBoardActions
{
public:
    struct Deps
    {
        KdsOrderWrites &writes;
        KdsOrderLoads &loads; // the current copy of a line
        KdsOrderDisplay &display; // the order labels
        KdsStateNotifier &state;
        KdsConfigNotifier &config;
        DialogService &dialogs;
        KdsTexts &texts;
        merrow::Clock &clock;
    };
    explicit KdsBoardActions(Deps deps);

    // A dish line's button (dish card, the split panel's line button and double tap): out of making sends
    // all that is in making of the current line; the other steps ask for the quantity when more than one
    // remains (weighed lines excepted), else send what remains.
    [[nodiscard]] merrow::Task<void> crossout(SalesDetail line, KdsWriteStep step);
    // One write of qty of the line (without qty, all that the step takes), a refusal or error shown; true
    // when the cashier took it. print false leaves out the local tickets.
    // action: the operation a failure notice names.
    [[nodiscard]] merrow::Task<bool> write(KdsWriteStep step, SalesDetail line,
                                           std::optional<double> qty = std::nullopt, bool print = true,
                                           QString action = QStringLiteral("出品/制作"));
    // The dish detail dialog of a line (a dish's long press). Its serve closes it and then writes, with
    // tickets, the quantity it chose; a refusal shows its notice after the dialog has gone.
    [[nodiscard]] merrow::Task<void> showDetail(SalesDetail line);
    // The line button of an order or table card.
    [[nodiscard]] merrow::Task<void> itemCrossout(SalesDetail line, int makeStatus);
    // Whole cards: one request per line, one after the other (order) or one request for all (table).
    [[nodiscard]] merrow::Task<void> orderCrossout(QList<SalesDetail> lines, int makeStatus);
    [[nodiscard]] merrow::Task<void> tableCrossout(SalesTable table, int makeStatus);
    // Every line of the category the by-dish view shows, after a confirmation.
    [[nodiscard]] merrow::Task<void> allOut(QList<SalesDetail> lines, int makeStatus);
    // One write of the pending lines, each whole (table out, all out, the split board's ticked lines); a
    // refusal or error shown with the scope. The result names the lines sent, none when none was pending.
    [[nodiscard]] merrow::Task<KdsWriteResult> writeBatch(QList<SalesDetail> lines, KdsWriteStep step, QString scope);
    [[nodiscard]] merrow::Task<void> cancelTable(SalesTable table);
    // kind: the dialog's name for the observer (the split board's panel names its own).
    [[nodiscard]] merrow::Task<void> itemRetreat(SalesDetail line, QString kind = QStringLiteral("退菜弹窗"));
    [[nodiscard]] merrow::Task<void> orderRetreat(Salesh order, QList<SalesDetail> lines);
    [[nodiscard]] merrow::Task<void> tableRetreat(SalesTable table);
    // Back from making to the queue: all of it, or qty when 0 < qty < productionNum. True when the cashier
    // took it.
    [[nodiscard]] merrow::Task<bool> resumeStand(SalesDetail line, std::optional<double> qty = std::nullopt);
    void itemCall(const SalesDetail &line);
    // Whether the board is still shown: failures after it has gone are only logged.
    void setShownCheck(std::function<bool()> shown) { m_shown = std::move(shown); }

    static const QUrl quantityDialog;
    static const QUrl retreatDialog;

private:
    [[nodiscard]] merrow::Task<void> askQuantity(SalesDetail line, KdsWriteStep step);
    [[nodiscard]] merrow::Task<void> retreatBatch(QList<SalesDetail> lines, QString scope, QString reason);
    // Opens the return dialog (batch: the dishes of a whole-order or whole-table return); the reason and
    // quantity when confirmed.
    [[nodiscard]] merrow::Task<std::optional<std::pair<double, QString>>>
    askRetreat(SalesDetail line, bool showQuantity, QString kind, QList<SalesDetail> batch = {});
    bool hasRetreatPermission();
    void notifyFailure(const std::optional<KdsWsMessage> &reply, const std::optional<QString> &error,
                       const QString &action, const std::optional<SalesDetail> &item,
                       const std::optional<QString> &scope, std::optional<double> qty, const QString &unit = QString());

    void reportFailure(const QString &operation, const QString &fallback, const std::optional<KdsWsMessage> &reply,
                       const std::optional<QString> &error = std::nullopt,
                       const std::optional<QString> &localReason = std::nullopt);

    Deps m;
    std::function<bool()> m_shown;
};

} // namespace kds
