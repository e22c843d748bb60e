#pragma once

#include "core/app_export.h"
#include "records/kds_config.h"
#include "records/sales_detail.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

// The changed copies of dish lines that the boards send, and the choices behind them.

// The cashier's clock: the local time plus the cashier's offset, as "yyyy-MM-ddTHH:mm:ss".
KDS_APP_EXPORT QString kdsCashierTime(qint64 nowMs, qint64 differenceMs);

// Plain out of q: currCrossoutNum = q.
KDS_APP_EXPORT SalesDetail kdsPlainOutCopy(SalesDetail line, double qty, const QString &time);
// Into making of q: productionNum = q, currCrossoutNum 0.
KDS_APP_EXPORT SalesDetail kdsIntoMakingCopy(SalesDetail line, double qty, const QString &time);
// Out from making: the whole in-making quantity goes out (productionNum its negative, or 0 when
// IS_SHOW_BY_PRODUCTION is on).
KDS_APP_EXPORT SalesDetail kdsOutFromMakingCopy(SalesDetail line, bool showByProduction, const QString &time);

// What remains of a line: sold − returned − served − in making.
KDS_APP_EXPORT double kdsRemaining(const SalesDetail &line);

// The two stage flags of the whole-card actions.
struct KDS_APP_EXPORT KdsStageFlags
{
    bool makingTab = false;     // dual flow on and the making tab shown
    bool queueToMaking = false; // both stages on and the queue tab shown
    static KdsStageFlags of(const KdsConfig &config, int makeStatus);
};

// The line button of an order or table card.
enum class KdsLineChoice { outFromMaking, intoMaking, plainOut };
KDS_APP_EXPORT KdsLineChoice kdsItemCrossoutChoice(const KdsConfig &config, const SalesDetail &line, int makeStatus);

// The lines a whole-card action sends: on the making tab those in making, else those with something left.
KDS_APP_EXPORT QList<SalesDetail> kdsPendingLines(const QList<SalesDetail> &lines, bool makingTab);
// The copy of one pending line for a whole-card action.
KDS_APP_EXPORT SalesDetail kdsCardCopy(const SalesDetail &line, const KdsStageFlags &flags, bool showByProduction,
                                       const QString &time);

// The number a line's call announces: the first present of showMealNo, mealNo, showSerial and
// printSerial; nothing when none is present or it is empty.
KDS_APP_EXPORT std::optional<QString> kdsCallNumberOf(const SalesDetail &line);

} // namespace kds
