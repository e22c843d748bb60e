/*
 * Simulates a pickup counter and a dish monitor without storing any orders. A pickup order is
 * worked out from its number and the clock: the number gives its time, its items and its table,
 * and its age gives its state. The monitor's rows come from a fixed table instead, dated back from
 * the opening time. The only state that changes after construction is the number of the last
 * called order, which nextCall moves forward.
 */
#include "fake_restaurant_pickup.h"

#include <QDateTime>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// 45 s + 60 s + 120 s = 225 s, so with an order every 15 s there are 15 orders on the board at a
// time.
constexpr qint64 pickupLifeMs =
    FakeRestaurantPickup::queuingMs + FakeRestaurantPickup::makingMs + FakeRestaurantPickup::readyMs;

// The text is in the local time zone of the machine, not in UTC.
QString pickupTimeText(qint64 wallMs)
{
    return QDateTime::fromMSecsSinceEpoch(wallMs).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Content that is not an array names no tables, so the answer is false.
bool pickupRequestAsks(const FakeFrame &request, const char *table)
{
    if (!request.content.is_array())
        return false;
    for (const Json &t : request.content)
        if (t == table)
            return true;
    return false;
}

// One waiting dish of the monitor: minutes waited when the restaurant opened, name, unit, station, table.
struct MonitorDish
{
    int minutes;
    const char *name;
    const char *unit;
    const char *station;
    const char *table;
    double qty;
    double served;
    int rush;
};

// Each row becomes an order of its own, so the two dishes at A01 give two orders with the same
// table name.
const MonitorDish monitorDishes[] = {
    {38, "宫保鸡丁", "份", "热菜档口", "A01", 1, 0, 2}, {33, "红烧牛肉面", "碗", "面点档口", "A02", 2, 0, 1},
    {28, "麻婆豆腐", "份", "热菜档口", "A03", 1, 0, 0}, {24, "鱼香肉丝", "份", "热菜档口", "B01", 1.5, 0, 1},
    {19, "拍黄瓜", "份", "凉菜档口", "A05", 1, 0, 0},   {16, "炸酱面", "碗", "面点档口", "A06", 3, 1, 0},
    {12, "回锅肉", "份", "热菜档口", "B02", 1, 0, 0},   {9, "凉拌木耳", "份", "凉菜档口", "A01", 1, 0, 0},
    {6, "酸梅汤", "杯", "饮品吧台", "A02", 4, 1, 0},    {4, "米饭", "碗", "面点档口", "A03", 2, 0, 0},
    {2, "豆浆", "杯", "饮品吧台", "B01", 1, 0, 0},      {1, "宫保鸡丁", "份", "热菜档口", "A06", 1, 0, 0},
};

} // namespace

// The clock is kept by reference and must outlive this object. With the origin ten minutes before
// the opening, order 40 is being taken as the board opens, and orders 26 to 40 are live: three
// queuing, four being made and eight ready.
FakeRestaurantPickup::FakeRestaurantPickup(merrow::Clock &clock)
    : m_clock(clock)
    , m_openedMs(clock.nowMs())
{
    // The counter has been busy for a while: the board opens full.
    m_originMs = m_openedMs - 10 * 60'000;
    // Needs m_originMs, so it must follow the line above. It gives (600 - 45 - 60) / 15 = 33, so
    // the orders that were ready at the opening are not called; the first call is for order 34, 15
    // s later.
    m_lastCalled = lastReadyOrder();
}

// An empty result tells the caller that the request is not for the counter or the monitor. The
// test for "pos_storeparam" comes first, so a load that names it gets the pickup orders whatever
// its sysModel is.
std::optional<FakeReply> FakeRestaurantPickup::reply(const FakeFrame &request) const
{
    if (request.bizType != u"LOADDATA"_s)
        return std::nullopt;
    if (pickupRequestAsks(request, "pos_storeparam"))
        return FakeReply::ok(pickupData());
    const bool monitor = QUrlQuery(request.query).queryItemValue(u"sysModel"_s) == u"KSM"_s;
    if (monitor && pickupRequestAsks(request, "pos_staff"))
        return FakeReply::ok(monitorSalesData());
    return std::nullopt;
}

// Negative for an order that has not been taken yet.
qint64 FakeRestaurantPickup::ageMsOf(qint64 n) const
{
    return m_clock.nowMs() - (m_originMs + n * orderEveryMs);
}

// Order n becomes ready at origin + n * 15 s + 105 s; this solves that for n and drops the
// fraction. 620 s after the origin it gives 515 / 15 = 34.
qint64 FakeRestaurantPickup::lastReadyOrder() const
{
    return (m_clock.nowMs() - m_originMs - queuingMs - makingMs) / orderEveryMs;
}

Json FakeRestaurantPickup::pickupHead(qint64 n) const
{
    const qint64 age = ageMsOf(n);
    // Runs through 2, 3 and 1 items as n grows from 1, and the same number always gives the same
    // count, so an order keeps its contents between reloads.
    const int items = int(1 + n % 3);
    Json head{{"id", u"K%1"_s.arg(n)},
              {"salesNo", QString::number(1000 + n)},
              {"serialNum", QString::number(1000 + n)},
              {"createdTime", pickupTimeText(m_originMs + n * orderEveryMs)},
              {"personNum", 1 + n % 4},
              {"outNum", double(items)},
              {"orderType", "N"}};
    // Every third order is eaten in; the others are taken away.
    if (n % 3 == 0)
        head["tableName"] = u"A%1"_s.arg(n % 12 + 1, 2, 10, QLatin1Char('0'));
    // Each state includes its start and excludes its end: at exactly 45 s the order is being made,
    // at 105 s it is ready. The item count moves whole from one quantity field to the next and is
    // in none of them once the order is picked up.
    if (age < queuingMs) {
        head["optStatus"] = 0;
        head["tmpQueueQty"] = double(items);
    } else if (age < queuingMs + makingMs) {
        head["optStatus"] = 1;
        head["tmpProductionQty"] = double(items);
    } else if (age < pickupLifeMs) {
        head["optStatus"] = 2;
        head["tmpCrossoutQty"] = double(items);
    } else {
        head["optStatus"] = 3;
    }
    return head;
}

Json FakeRestaurantPickup::pickupData() const
{
    const qint64 now = m_clock.nowMs();
    const qint64 newest = (now - m_originMs) / orderEveryMs;
    Json heads = Json::array();
    // The range reaches one order too far back, and the age test below drops it: with newest = 40
    // it starts at 25, whose age is already 225 s or more. The lower bound of 0 keeps out numbers
    // before the first order.
    for (qint64 n = qMax<qint64>(0, newest - pickupLifeMs / orderEveryMs); n <= newest; ++n) {
        if (ageMsOf(n) >= 0 && ageMsOf(n) < pickupLifeMs)
            heads.push_back(pickupHead(n));
    }
    return Json{{"pos_salesh", heads}, {"pos_storeparam", Json::array()}};
}

// Only the latest ready order is called. If a minute passes between two calls, four orders have
// become ready, and the three older ones are skipped for good.
std::optional<Json> FakeRestaurantPickup::nextCall()
{
    const qint64 ready = lastReadyOrder();
    if (ready <= m_lastCalled)
        return std::nullopt;
    m_lastCalled = ready;
    const Json head = pickupHead(ready);
    return Json{{"pos_salesH", Json::array({head})},
                {"callInfo", {{"queueNo", head["salesNo"]}, {"queueName", "取餐"}}}};
}

// The times count from the opening and not from now, so repeated loads give the same rows while
// the waits grow with the clock.
Json FakeRestaurantPickup::monitorSalesData() const
{
    Json heads = Json::array();
    Json tables = Json::array();
    Json lines = Json::array();
    int n = 0;
    for (const MonitorDish &d : monitorDishes) {
        ++n;
        // This id ties the three rows of a dish together: the table row and the dish line carry it
        // as "salesId".
        const QString salesId = u"M%1"_s.arg(n);
        const QString created = pickupTimeText(m_openedMs - qint64(d.minutes) * 60'000);
        const QString table = QString::fromUtf8(d.table);
        heads.push_back(Json{{"id", salesId},
                             {"salesNo", u"M%1"_s.arg(n, 4, 10, QLatin1Char('0'))},
                             {"status", "1"},
                             {"orderType", "N"},
                             {"createdTime", created},
                             {"tableName", table},
                             {"rushNum", d.rush}});
        tables.push_back(Json{{"id", u"MT%1"_s.arg(n)},
                              {"salesId", salesId},
                              {"tableId", table},
                              {"tableCode", table},
                              {"tableName", table},
                              {"status", 1},
                              {"createdTime", created}});
        // The dish's served count goes out as "crossoutNum", next to the full ordered quantity,
        // which is not reduced by it.
        lines.push_back(Json{{"id", u"MD%1"_s.arg(n)},
                             {"salesId", salesId},
                             {"itemId", u"MI%1"_s.arg(n)},
                             {"spuId", u"MS%1"_s.arg(n)},
                             {"cateId", "C1"},
                             {"itemName", QString::fromUtf8(d.name)},
                             {"salesQty", d.qty},
                             {"crossoutNum", d.served},
                             {"returnQty", 0.0},
                             {"productionNum", 0.0},
                             {"tableName", table},
                             {"createdTime", created},
                             {"lastUpdateTime", created},
                             {"isDelete", 0},
                             {"itemType", "N"},
                             {"status", "1"},
                             {"orderType", "N"},
                             {"unitName", QString::fromUtf8(d.unit)},
                             {"ktPrinterName", QString::fromUtf8(d.station)}});
    }
    return Json{
        {"pos_salesTable", tables}, {"pos_salesdetail", lines}, {"pos_salesh", heads}, {"pos_staff", Json::array()}};
}

} // namespace kdstest
