/*
 * Decides what a make or serve does to a dish line and builds the changed copy, with the titles
 * and time stamps that go with it. kdsCardStep and kdsLineStep pick a step, which kdsPendingLines
 * uses to filter lines and kdsWriteCopy to set quantities. Lines to be changed are taken by value,
 * so the caller's record stays as it was.
 */
#include "engine/orders/kds_line_writes.h"

#include "engine/state/kds_print_type.h"
#include "merrow/utils/clock.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace kds {

QString kdsTicketTitle(bool stand)
{
    return docTypeOf(stand ? KdsPrintType::kitchen : KdsPrintType::production);
}

QString kdsCashierTime(qint64 nowMs, qint64 differenceMs)
{
    return QDateTime::fromMSecsSinceEpoch(nowMs + differenceMs).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

QString kdsClockText(const merrow::Clock &clock)
{
    return clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString kdsUndoStamp(qint64 cashierMicros)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(cashierMicros / 1000);
    QString text = time.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    // The remainder is padded to three digits: 5 ms and 7 µs give ".005007", where unpadded digits
    // would read ".0057".
    if (const qint64 micros = cashierMicros % 1000; micros != 0)
        text += u"%1"_s.arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

// With 3 served, the copy carries currCrossoutNum 3, and with stand also productionNum -3.
SalesDetail kdsUndoCopy(SalesDetail line, bool stand, const QString &stamp)
{
    // The whole served quantity comes back; with the queue or making stage in use it goes back into making.
    if (stand)
        line.productionNum = -line.crossoutNum;
    line.currCrossoutNum = line.crossoutNum;
    line.lastUpdateTime = stamp;
    return line;
}

// Not clamped, so it can go below zero; kdsPendingLines therefore tests for more than 0.
double kdsRemaining(const SalesDetail &line)
{
    return line.salesQty - line.returnQty - line.crossoutNum - line.productionNum;
}

SalesDetail kdsWriteCopy(SalesDetail line, KdsWriteStep step, std::optional<double> qty, bool showByProduction,
                         const QString &time)
{
    switch (step) {
    case KdsWriteStep::serve:
        line.currCrossoutNum = qty.value_or(kdsRemaining(line));
        break;
    case KdsWriteStep::startMaking:
        line.productionNum = qty.value_or(kdsRemaining(line));
        line.currCrossoutNum = 0;
        break;
    case KdsWriteStep::serveFromMaking: {
        // Read before productionNum is overwritten: 2 in making and no qty give currCrossoutNum 2
        // and productionNum -2.
        const double q = qty.value_or(line.productionNum);
        line.currCrossoutNum = q;
        line.productionNum = showByProduction ? 0 : -q;
        break;
    }
    }
    line.lastUpdateTime = time;
    return line;
}

KdsWriteStep kdsCardStep(const KdsConfig &config, int makeStatus)
{
    if ((config.isStand || config.isProduction) && makeStatus == 1)
        return KdsWriteStep::serveFromMaking;
    // Both stages must be on: with only one, the queue tab serves directly.
    if (config.isStand && config.isProduction && makeStatus == 0)
        return KdsWriteStep::startMaking;
    return KdsWriteStep::serve;
}

KdsWriteStep kdsLineStep(const KdsConfig &config, const SalesDetail &line, int makeStatus)
{
    if (line.productionNum > 0)
        return KdsWriteStep::serveFromMaking;
    // On the making tab the card step may be serveFromMaking, but this line has nothing in making,
    // so it becomes a plain serve.
    return kdsCardStep(config, makeStatus) == KdsWriteStep::startMaking ? KdsWriteStep::startMaking
                                                                        : KdsWriteStep::serve;
}

QList<SalesDetail> kdsPendingLines(const QList<SalesDetail> &lines, KdsWriteStep step)
{
    const bool fromMaking = step == KdsWriteStep::serveFromMaking;
    QList<SalesDetail> out;
    for (const SalesDetail &l : lines) {
        // With 2 sold and 2 in making nothing remains, yet the line still counts when serving from
        // making.
        if (fromMaking ? l.productionNum > 0 : kdsRemaining(l) > 0)
            out.append(l);
    }
    return out;
}

std::optional<QString> kdsCallNumberOf(const SalesDetail &line)
{
    for (const std::optional<QString> *candidate :
         {&line.showMealNo, &line.mealNo, &line.showSerial, &line.printSerial}) {
        // The first present number ends the search even when empty: showMealNo "" with mealNo "18"
        // gives nothing.
        if (candidate->has_value())
            return (*candidate)->isEmpty() ? std::nullopt : *candidate;
    }
    return std::nullopt;
}

} // namespace kds
