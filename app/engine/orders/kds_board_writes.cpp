/*
 * Builds the changed copies of dish lines for serving and making, and picks which change an action
 * calls for. A whole-card action takes its flags from KdsStageFlags::of, its lines from
 * kdsPendingLines and one copy per line from kdsCardCopy. Lines are taken by value or copied, so
 * the caller's own record stays as it was.
 */
#include "engine/orders/kds_board_writes.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace kds {

QString kdsCashierTime(qint64 nowMs, qint64 differenceMs)
{
    return QDateTime::fromMSecsSinceEpoch(nowMs + differenceMs).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

SalesDetail kdsPlainOutCopy(SalesDetail line, double qty, const QString &time)
{
    line.currCrossoutNum = qty;
    line.lastUpdateTime = time;
    return line;
}

SalesDetail kdsIntoMakingCopy(SalesDetail line, double qty, const QString &time)
{
    line.currCrossoutNum = 0;
    line.productionNum = qty;
    line.lastUpdateTime = time;
    return line;
}

SalesDetail kdsOutFromMakingCopy(SalesDetail line, bool showByProduction, const QString &time)
{
    // Must run before productionNum is overwritten: 3 in making gives currCrossoutNum 3 and
    // productionNum -3, or 0 with showByProduction.
    line.currCrossoutNum = line.productionNum;
    line.productionNum = showByProduction ? 0 : -line.productionNum;
    line.lastUpdateTime = time;
    return line;
}

double kdsRemaining(const SalesDetail &line)
{
    return line.salesQty - line.returnQty - line.crossoutNum - line.productionNum;
}

KdsStageFlags KdsStageFlags::of(const KdsConfig &config, int makeStatus)
{
    // Either switch is enough for the making tab, while the queue leads into making only with
    // both. The flags need different makeStatus values, so they are never set together.
    const bool dual = config.isStand || config.isProduction;
    return {dual && makeStatus == 1, config.isStand && config.isProduction && makeStatus == 0};
}

KdsLineChoice kdsItemCrossoutChoice(const KdsConfig &config, const SalesDetail &line, int makeStatus)
{
    // Tested first, so a line with a quantity in making goes out whatever tab is shown.
    if (line.productionNum > 0)
        return KdsLineChoice::outFromMaking;
    if (config.isStand && config.isProduction && makeStatus == 0)
        return KdsLineChoice::intoMaking;
    return KdsLineChoice::plainOut;
}

QList<SalesDetail> kdsPendingLines(const QList<SalesDetail> &lines, bool makingTab)
{
    QList<SalesDetail> out;
    for (const SalesDetail &l : lines) {
        if (makingTab ? l.productionNum > 0 : kdsRemaining(l) > 0)
            out.append(l);
    }
    return out;
}

SalesDetail kdsCardCopy(const SalesDetail &line, const KdsStageFlags &flags, bool showByProduction, const QString &time)
{
    if (flags.makingTab)
        return kdsOutFromMakingCopy(line, showByProduction, time);
    if (flags.queueToMaking)
        return kdsIntoMakingCopy(line, kdsRemaining(line), time);
    return kdsPlainOutCopy(line, kdsRemaining(line), time);
}

std::optional<QString> kdsCallNumberOf(const SalesDetail &line)
{
    for (const std::optional<QString> *candidate : {&line.showMealNo, &line.mealNo, &line.showSerial, &line.printSerial}) {
        // The first present value ends the search even when empty: "" in showMealNo and "12" in
        // mealNo gives nothing.
        if (candidate->has_value())
            return (*candidate)->isEmpty() ? std::nullopt : *candidate;
    }
    return std::nullopt;
}

} // namespace kds
