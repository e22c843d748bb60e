/*
 * Joins the store, mode and device codes with the clock's time and a number padded with zeros, so
 * that 42 ends the id as 00042.
 */
#include "core/utils/id_generator.h"

#include "merrow/utils/clock.h"

#include <QRandomGenerator>

namespace kds {

QString IdGenerator::generatePrinterId(const QString &deviceUniqueId, const QString &storeCode, const QString &modeCode,
                                       const merrow::Clock &clock, const RandomBelow100000 &random)
{
    const int n = random ? random() : int(QRandomGenerator::global()->bounded(100000));
    return storeCode + modeCode + deviceUniqueId + u'@' + clock.now().toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

} // namespace kds
