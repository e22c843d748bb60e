#include "kds_unwired_ports.h"

namespace kds {

QString KdsSilentAnnouncements::buildCallText(const QString &number, const std::optional<SalesDetail> &,
                                              const std::optional<QString> &)
{
    return QStringLiteral("请") + number + QStringLiteral("号顾客取餐");
}

QCoro::Task<KdsPrintOutcome> KdsNoTicketPrinting::printCrossItem(QList<SalesDetail>, KdsPrintType, Json, QString)
{
    co_return KdsPrintOutcome{false, reason};
}

} // namespace kds
