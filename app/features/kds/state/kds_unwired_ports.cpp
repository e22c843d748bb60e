/*
 * Takes the place of speech and printing by writing log lines: the announcements name the event
 * and the dish or number through one helper, and a print request is logged and answered as failed.
 * Nothing here keeps state, so calls may come in any order.
 */
#include "kds_unwired_ports.h"

#include "features/kds/domain/kds_engine_text.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

void logNotSpoken(const QString &what, const QString &subject)
{
    engineLog().info(u"[KDS] 语音服务未接入，未播报 "_s + what + u": "_s + subject);
}

} // namespace

void KdsSilentAnnouncements::playNewOrderDetail(const SalesDetail &line)
{
    logNotSpoken(u"新订单"_s, engineText(line.itemName));
}

void KdsSilentAnnouncements::playAddItem(const SalesDetail &line)
{
    logNotSpoken(u"加菜"_s, engineText(line.itemName));
}

void KdsSilentAnnouncements::playUrge(const SalesDetail &line, int urgeCount)
{
    logNotSpoken(u"催菜"_s, engineText(line.itemName) + u" x"_s + QString::number(urgeCount));
}

void KdsSilentAnnouncements::playCalledDish(const SalesDetail &line)
{
    logNotSpoken(u"叫起"_s, engineText(line.itemName));
}

void KdsSilentAnnouncements::playTimeout(const QString &label, const SalesDetail &line, int count)
{
    // Label, dish and count are joined into one subject, ending in " x3" for a count of 3.
    logNotSpoken(u"超时"_s, label + u" "_s + engineText(line.itemName) + u" x"_s + QString::number(count));
}

QString KdsSilentAnnouncements::buildCallText(const QString &number, const std::optional<SalesDetail> &,
                                              const std::optional<QString> &)
{
    // Number 12 gives "请12号顾客取餐"; the sample line and the table name do not affect the text.
    return u"请"_s + number + u"号顾客取餐"_s;
}

void KdsSilentAnnouncements::playCallNumber(const QString &number, const std::optional<QString> &,
                                            const std::optional<QString> &, const std::optional<int> &,
                                            const std::optional<SalesDetail> &, const std::optional<QString> &)
{
    logNotSpoken(u"叫号"_s, number);
}

QCoro::Task<KdsPrintOutcome> KdsNoTicketPrinting::printCrossItem(QList<SalesDetail> lines, KdsPrintType type,
                                                                 Json printer, QString title)
{
    // A printer whose name yields no text is logged as "-", and the last figure counts the lines,
    // not their quantities.
    engineLog().info(u"[KDS] 打印服务未接入，未打印 "_s + title + u" 打印机:"_s
                     + engineJsonText(printer, "name").value_or(u"-"_s) + u" 类型:"_s
                     + info(type).name + u" 商品数:"_s + QString::number(lines.size()));
    // No co_await comes before this, so the task is already finished when the caller receives it.
    co_return KdsPrintOutcome{false, reason};
}

} // namespace kds
