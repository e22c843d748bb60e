#pragma once

#include "core/app_export.h"
#include "link/kds_ws_message.h"
#include "records/kds_config.h"
#include "records/sales_detail.h"

#include <QList>
#include <QString>
#include <optional>

namespace merrow {
class Clock;
}

namespace kds {

// The engine's rules of a make or serve: which step a board's tap takes, the copy of the line each step
// writes, the lines a whole card writes and the ticket title that goes with them.

// What a make or serve does with a dish line.
enum class KdsWriteStep {
    serve, // out of the queue: currCrossoutNum = q
    startMaking, // into making: productionNum = q, currCrossoutNum 0 (the engine's stand flag)
    serveFromMaking, // out of making: currCrossoutNum = q, productionNum −q (0 with IS_SHOW_BY_PRODUCTION)
};

// Whether the step takes dishes into making (the stand flag of the write).
constexpr bool kdsWriteStands(KdsWriteStep step)
{
    return step == KdsWriteStep::startMaking;
}

// The ticket title of a make (stand) or serve: the print-type table's text of the kitchen ticket
// ("制作单") or of the production ticket ("出品单"). The same title goes to the cashier and on the local tickets.
KDS_APP_EXPORT QString kdsTicketTitle(bool stand);

// The cashier's clock: the local time plus the cashier's offset, as "yyyy-MM-ddTHH:mm:ss".
KDS_APP_EXPORT QString kdsCashierTime(qint64 nowMs, qint64 differenceMs);

// The device's clock as the logs and the item trace write it: "yyyy-MM-dd HH:mm:ss".
KDS_APP_EXPORT QString kdsClockText(const merrow::Clock &clock);

// Whether dishes pass through making on this display (the queue or the making stage is on): the stand flag
// of its writes.
inline bool kdsMakeMode(const KdsConfig &config)
{
    return config.isStand || config.isProduction;
}

// What remains of a line: sold − returned − served − in making.
KDS_APP_EXPORT double kdsRemaining(const SalesDetail &line);

// The copy a step writes of qty of the line, stamped with the cashier time; without qty, all that the step
// takes: what remains, or out of making all that is in making.
KDS_APP_EXPORT SalesDetail kdsWriteCopy(SalesDetail line, KdsWriteStep step, std::optional<double> qty,
                                        bool showByProduction, const QString &time);

// The stamp of an undo of a serve: the cashier's clock in microseconds as "yyyy-MM-ddTHH:mm:ss.zzz", with
// three more digits when the microseconds are not whole milliseconds.
KDS_APP_EXPORT QString kdsUndoStamp(qint64 cashierMicros);
// The copy an undo sends of a served line: all of it back; in make mode (stand) out of making too.
KDS_APP_EXPORT SalesDetail kdsUndoCopy(SalesDetail line, bool stand, const QString &stamp);

// The step of a whole card and of all out on the normal board, by its tab: out of making on the making
// tab (two-stage work), into making on the queue tab when both stages are on, else a serve.
KDS_APP_EXPORT KdsWriteStep kdsCardStep(const KdsConfig &config, int makeStatus);
// The line button of an order or table card: out of making whenever the line has something in making,
// else into making on the queue tab when both stages are on, else a serve.
KDS_APP_EXPORT KdsWriteStep kdsLineStep(const KdsConfig &config, const SalesDetail &line, int makeStatus);

// The lines a whole-card write takes: those in making to serve from making, else those with something left.
KDS_APP_EXPORT QList<SalesDetail> kdsPendingLines(const QList<SalesDetail> &lines, KdsWriteStep step);

// The outcome of a board's make or serve: the copies the engine wrote (none when nothing was pending), the
// cashier's reply (none when the engine dropped the write) and the error that ended the write, if one did.
struct KDS_APP_EXPORT KdsWriteResult
{
    QList<SalesDetail> lines;
    std::optional<KdsWsMessage> reply;
    std::optional<QString> error;
    bool succeeded() const { return reply && reply->success; }
    // Refused by the cashier or ended by an error; a dropped write is neither.
    bool failed() const { return error || (reply && !reply->success); }
};

// The number a line's call announces: the first present of showMealNo, mealNo, showSerial and
// printSerial; nothing when none is present or it is empty.
KDS_APP_EXPORT std::optional<QString> kdsCallNumberOf(const SalesDetail &line);

} // namespace kds
