/*
 * Builds sales content as JSON for the board benchmarks and reads the memory figures of the
 * running process. peakOrders() makes a chosen range of orders with few fields, while peakDay()
 * makes a whole day with the full set of fields; both give lists of orders, tables and dish lines
 * joined by the sales id. Everything but the times follows from the order and line numbers, so the
 * same arguments give the same data. The memory functions read Linux process files and the glibc
 * allocator. To measure the peak of one step, call resetPeakResident() before it and
 * peakResidentKb() after it.
 */
#pragma once

// The store of a peak hour as the link pushes it, and the process's resident memory: shared by the
// benchmarks of the board.
#include "merrow/utils/json.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <malloc.h>

namespace kdsbench {

using namespace Qt::StringLiterals;

// Whole seconds without a time zone, the form used for the time fields of both builders.
inline QString stamp(const QDateTime &t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Orders first..last of `lines` dish lines each, as a PUSHSALESUPDATE content: waiting, in making and
// served lines over six categories and sixty tables in two areas.
inline Json peakOrders(int first, int last, int lines, const QDateTime &now)
{
    // The three lists exist from the start, so a range with first above last gives empty lists and
    // not missing ones. Ids come from the order number: separate ranges can be pushed one after
    // another without clashing, while a repeated number gives the same order ids again.
    Json content{{"pos_salesTable", Json::array()}, {"pos_salesh", Json::array()}, {"pos_salesdetail", Json::array()}};
    for (int n = first; n <= last; ++n) {
        const QString id = u"P%1"_s.arg(n);
        // Tables run from B1 to B60 and then repeat, so orders 1 and 61 both sit at B2.
        const QString table = u"B%1"_s.arg(n % 60 + 1);
        // Ages go from 0 to 45 * 79 = 3,555 seconds, so each order is less than an hour old. Order
        // 80 is as new as order 0.
        const QDateTime created = now.addSecs(-45 * (n % 80));
        content["pos_salesh"].push_back(Json{{"id", id},
                                             {"salesNo", id},
                                             {"serialNum", QString::number(n)},
                                             {"status", "1"},
                                             {"orderType", "N"},
                                             {"salesType", "N"},
                                             {"createdTime", stamp(created)},
                                             {"itemQty", lines}});
        // The area follows from whether the order number is odd or even. As 60 is even, orders
        // sharing a table agree on that, and a table never changes its area: B2 is always in R1.
        content["pos_salesTable"].push_back(Json{{"id", u"PT%1"_s.arg(n)},
                                                 {"salesId", id},
                                                 {"tableId", table},
                                                 {"tableName", table},
                                                 {"areaId", n % 2 ? "R1" : "R2"},
                                                 {"status", 1},
                                                 {"createdTime", stamp(created)}});
        for (int i = 0; i < lines; ++i) {
            const int seq = n * 100 + i;
            const int stage = seq % 4;
            // A stage covers the full quantity of 2, so no line is partly made or partly served.
            // The category follows the line number and not the dish: numbers 5 and 45 are both
            // dish K5 but fall into categories C5 and C3.
            content["pos_salesdetail"].push_back(Json{{"id", u"PD%1"_s.arg(seq)},
                                                      {"salesId", id},
                                                      {"spuId", u"K%1"_s.arg(seq % 40)},
                                                      {"cateId", u"C%1"_s.arg(seq % 6)},
                                                      {"itemName", u"招牌菜%1"_s.arg(seq % 40)},
                                                      {"salesQty", 2.0},
                                                      {"returnQty", 0.0},
                                                      {"crossoutNum", stage == 3 ? 2.0 : 0.0},
                                                      {"productionNum", stage == 2 ? 2.0 : 0.0},
                                                      {"tableName", table},
                                                      {"tableId", table},
                                                      {"createdTime", stamp(created)},
                                                      {"lastUpdateTime", stamp(created)},
                                                      {"status", "1"},
                                                      {"orderType", "N"},
                                                      {"itemType", "N"},
                                                      {"isDelete", 0},
                                                      {"unitName", "份"},
                                                      {"timeout", 15}});
        }
    }
    return content;
}

// The largest real load: a whole day of a busy store as the sales load (LOADDATA) carries it, 3,052 orders with
// 9,164 dish lines (the soak's day at two orders a second), every wire field of a line, an order and a table
// filled as the cashier PC fills them. served: the lines of the first served orders, all but the last hours'.
// A longer day gives other counts (three to four lines an order).
inline Json peakDay(const QDateTime &now, int orders = 3052, int lines = 9164)
{
    Json heads = Json::array();
    Json tables = Json::array();
    Json details = Json::array();
    // Ids have 19 digits and are sent as text, since a number of this size does not survive in a
    // double. The base fits a 64-bit integer with room to spare. Dishes, categories, areas and
    // tables use offsets from 600,000 upwards, above the order numbers of a day.
    const auto id = [](qint64 n) { return QString::number(1'734'567'890'000'000'000LL + n); };
    // Counts lines across all orders, so the dishes continue from one order into the next and line
    // ids do not repeat.
    int line = 0;
    for (int n = 0; n < orders; ++n) {
        const QString salesId = id(n);
        // The name and the id of a table both come from n % 60, so they belong together in each
        // order: order 0 and order 60 are both at number 01.
        const QString table = u"大厅%1"_s.arg(n % 60 + 1, 2, 10, QLatin1Char('0'));
        const QString tableId = id(900'000 + n % 60);
        // Orders are 12 seconds apart with the newest last. With 3,052 orders the first one lies
        // 36,624 seconds back, a little over ten hours, and the last one 12 seconds.
        const QString created = stamp(now.addSecs(-qint64(orders - n) * 12));
        const QString salesNo = u"XS%1"_s.arg(20'261'214'000'000LL + n);
        // Every seventh order, beginning with the first, carries a remark, and its dish lines
        // repeat it in allRemark. Some fields are sent as null, so a reader of this load meets
        // nulls as well as values.
        heads.push_back(Json{{"id", salesId},
                             {"salesNo", salesNo},
                             {"storeId", "11112345566"},
                             {"staffId", id(500)},
                             {"mealNo", QString::number(n % 999 + 1)},
                             {"remark", n % 7 ? "" : "少辣，尽快"},
                             {"serialNum", QString::number(n + 1)},
                             {"status", "1"},
                             {"orderType", "N"},
                             {"salesType", n % 5 ? "N" : "T"},
                             {"originSalesId", nullptr},
                             {"createdTime", created},
                             {"lastUpdateTime", created},
                             {"salesAmt", 168.5},
                             {"retailAmt", 168.5},
                             {"itemQty", 3},
                             {"personNum", 4},
                             {"showTableName", table},
                             {"tableName", table},
                             {"tableId", tableId},
                             {"outNum", 0.0},
                             {"crossoutNum", 0.0},
                             {"productionNum", 0.0},
                             {"tmpCrossoutNum", 0.0},
                             {"tmpQueueQty", nullptr},
                             {"tmpProductionQty", nullptr},
                             {"tmpCrossoutQty", nullptr},
                             {"channel", "POS"},
                             {"optStatus", 0},
                             {"rushNum", 0}});
        // One table row for each order, tied to it by salesId. The area alternates with the order
        // number and so stays the same for a given table, because 60 is even.
        tables.push_back(Json{{"id", id(2'000'000 + n)},
                              {"salesId", salesId},
                              {"tableId", tableId},
                              {"tableCode", table},
                              {"tableName", table},
                              {"virtualId", "0"},
                              {"storeId", "11112345566"},
                              {"areaId", id(800'000 + n % 2)},
                              {"areaName", "大厅"},
                              {"status", 1},
                              {"createdTime", created},
                              {"lastUpdateTime", created}});
        // Spreads the surplus over three lines an order: 9,164 - 3 * 3,052 = 8, so the first 8
        // orders get four lines and the others three, 9,164 in all. The total is exact only for
        // three to four lines an order; below that each order still gets three, above it four.
        const int count = n < lines - 3 * orders ? 4 : 3;
        for (int i = 0; i < count; ++i, ++line) {
            const int dish = line % 40;
            // All but the last 400 orders are served, and at 12 seconds an order those cover the
            // last 80 minutes. By default orders 0 to 2,651 are served; with 400 orders or fewer,
            // none are.
            const bool served = n < orders - 400;
            // A served line has its full quantity of 2 in the crossed-out, production and out
            // numbers, and an open line has 0 in all three. Only the first line of an order has a
            // remark of its own.
            details.push_back(Json{{"id", id(5'000'000 + line)},
                                   {"salesId", salesId},
                                   {"spuId", id(700'000 + dish)},
                                   {"skuId", id(710'000 + dish)},
                                   {"cateId", id(600'000 + dish % 6)},
                                   {"cateId2", nullptr},
                                   {"itemName", u"招牌菜品%1号"_s.arg(dish)},
                                   {"itemCode", u"CP%1"_s.arg(1000 + dish)},
                                   {"pyCode", u"ZPCP%1"_s.arg(dish)},
                                   {"salesQty", 2.0},
                                   {"salesPrice", 38.0},
                                   {"salesAmt", 76.0},
                                   {"retailPrice", 38.0},
                                   {"returnQty", 0.0},
                                   {"crossoutNum", served ? 2.0 : 0.0},
                                   {"tmpCrossoutNum", 0.0},
                                   {"productionNum", served ? 2.0 : 0.0},
                                   {"outNum", served ? 2.0 : 0.0},
                                   {"currCrossoutNum", 0.0},
                                   {"measureFlag", "N"},
                                   {"salesNo", salesNo},
                                   {"tableName", table},
                                   {"showTableName", table},
                                   {"mealNo", QString::number(n % 999 + 1)},
                                   {"showMealNo", QString::number(n % 999 + 1)},
                                   {"printSerial", QString::number(line + 1)},
                                   {"showSerial", QString::number(n + 1)},
                                   {"areaName", "大厅"},
                                   {"remark", i ? "" : "不要香菜"},
                                   {"allRemark", n % 7 ? "" : "少辣，尽快"},
                                   {"serialNum", QString::number(n + 1)},
                                   {"lastUpdateBy", "张师傅"},
                                   {"lastUpdateTime", created},
                                   {"createdTime", created},
                                   {"createdBy", "收银员01"},
                                   {"isDelete", 0},
                                   {"parentId", nullptr},
                                   {"relatedType", "N"},
                                   {"imageUrl", u"http://192.168.1.50:8080/images/%1.jpg"_s.arg(id(700'000 + dish))},
                                   {"orgSalesFlag", "N"},
                                   {"timeout", 15},
                                   {"outMinutes", 0},
                                   {"outTimeFlag", 0},
                                   {"isWaitingDish", "N"},
                                   {"isCalledDish", "N"},
                                   {"calledDishTime", nullptr},
                                   {"itemType", "N"},
                                   {"spuCode", u"SPU%1"_s.arg(dish)},
                                   {"itemId", id(720'000 + dish)},
                                   {"status", "1"},
                                   {"orderType", "N"},
                                   {"tableId", tableId},
                                   {"addList", Json::array()},
                                   {"retreatReason", nullptr},
                                   {"categoryName", u"热菜%1"_s.arg(dish % 6)},
                                   {"categoryCode", u"RC%1"_s.arg(dish % 6)},
                                   {"itemAttr", "微辣/大份"},
                                   {"unitName", "份"},
                                   {"ktPrinterName", "热菜档口"},
                                   {"urgeCount", 0},
                                   {"specs1", "大份"},
                                   {"channel", "POS"},
                                   {"campaignType", nullptr},
                                   {"isNeedMealBox", "N"},
                                   {"packNum", 0}});
        }
    }
    // The lists are moved into the result, so the large day is not held twice while it is put
    // together. They must not be used after this.
    return Json{{"pos_salesTable", std::move(tables)},
                {"pos_salesh", std::move(heads)},
                {"pos_salesdetail", std::move(details)},
                {"pos_staff", Json::array()}};
}

// A field of /proc/self/status in KiB (-1 when it cannot be read).
inline qint64 statusKb(const char *field)
{
    // Files under /proc report a size of 0, so the text is read until its end and the size is not
    // consulted.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, so a longer name that begins the same way is not
    // taken by mistake. A line such as "VmRSS: 51234 kB" loses its name and leading blanks, and
    // the first word left, 51234, is the result.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    // Also the result when the file was read but has no such field.
    return -1;
}

// The resident memory of this process in KiB (-1 when it cannot be read).
inline qint64 residentKb()
{
    // Pages resident now, which include freed memory that the allocator has not given back to the
    // system.
    return statusKb("VmRSS");
}

// The peak of the resident memory since the last resetPeakResident() in KiB (-1 when it cannot be read).
inline qint64 peakResidentKb()
{
    // The kernel keeps this high-water mark itself, so a short peak between two readings is not
    // missed. Without a reset it counts from the start of the process.
    return statusKb("VmHWM");
}

// The bytes the allocator has handed out and not taken back, in KiB (every arena, large blocks included): beside
// the resident memory, it tells what the process holds from what the allocator only keeps free.
inline qint64 heapInUseKb()
{
    // mallinfo2 has size_t fields, so the sum does not wrap above 2 GiB as the int fields of
    // mallinfo would. Blocks mapped on their own are counted apart from the arenas, which is why
    // two fields are added; the division rounds down to whole KiB.
    const struct mallinfo2 m = mallinfo2();
    return qint64((m.uordblks + m.hblkhd) / 1024);
}

// Starts the peak of the resident memory again from what is resident now (Linux).
inline bool resetPeakResident()
{
    // Check the result before relying on peakResidentKb(): when the file cannot be opened, this
    // returns false and the old peak stays, which may come from an earlier and larger step.
    QFile refs(u"/proc/self/clear_refs"_s);
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace kdsbench
