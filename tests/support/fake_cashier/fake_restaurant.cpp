/*
 * Plays the cashier's side for a display under test: it makes up orders, holds them as JSON rows
 * in memory and answers frames from them. install() routes the known business types to reply(),
 * which tries the pickup counter, then login and loads, then the sold-out list, and hands the rest
 * to applyWrite(). Writes change the same m_heads, m_tables, m_lines and m_soldOut that later
 * loads copy out, so a load after a write shows its result. Rows are joined by id alone: line and
 * table rows name their order in salesId, which equals the head's id.
 */
#include "fake_restaurant.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// One row of the fixed menu. cateId has to be an id from categories, or cateNameOf() finds no name
// for the dish.
struct Dish
{
    // Also used as the skuId and itemId of the dish, so one id links order lines, goods rows and
    // sold-out entries.
    const char *spuId;
    const char *code;
    const char *name;
    const char *cateId;
    double price;
};

// The order of the rows matters: makeOrder() picks dishes by index, so inserting or moving a row
// changes what every generated order contains.
const Dish dishes[] = {
    {"S01", "RC01", "宫保鸡丁", "C1", 38}, {"S02", "RC02", "鱼香肉丝", "C1", 32}, {"S03", "RC03", "麻婆豆腐", "C1", 22},
    {"S04", "RC04", "回锅肉", "C1", 36},   {"S05", "LC01", "拍黄瓜", "C2", 12},   {"S06", "LC02", "凉拌木耳", "C2", 16},
    {"S07", "ZS01", "米饭", "C3", 2},      {"S08", "ZS02", "炸酱面", "C3", 18},   {"S09", "YP01", "酸梅汤", "C4", 8},
    {"S10", "YP02", "豆浆", "C4", 6},
};
// Cast to int so that the index arithmetic in makeOrder() stays in int rather than turning
// unsigned through sizeof.
constexpr int dishCount = int(sizeof dishes / sizeof dishes[0]);

// The columns are id, code and name; baseData() sends all three, while cateNameOf() looks up the
// first and returns the third.
const char *const categories[][3] = {
    {"C1", "RC", "热菜"}, {"C2", "LC", "凉菜"}, {"C3", "ZS", "主食"}, {"C4", "YP", "饮品"}};

// The cashier's entry of all dishes: listed first, as the cashier PC lists it; the screens that show their own
// "全部" leave it out.
constexpr const char *allDishesCategory = "999999";

// Finds the name by a linear search over categories. An id that is not listed there,
// allDishesCategory included, gives an empty name instead of a null pointer.
const char *cateNameOf(const char *cateId)
{
    // QLatin1String compares the characters, where == on the bare pointers would compare
    // addresses. Only the ASCII ids may go through it; the Chinese names would be misread as
    // Latin-1.
    for (const auto &c : categories)
        if (QLatin1String(c[0]) == QLatin1String(cateId))
            return c[2];
    return "";
}

// The sold-out rows the demo's cashier starts with: one dish gone for the day, one with a few left.
Json startingSoldOut()
{
    // Each row needs all three keys, because the readers of m_soldOut index them without checking.
    // The ids and names repeat entries of dishes and have to be kept in step by hand.
    return Json::array({{{"spuId", "S04"}, {"itemName", "回锅肉"}, {"currentNum", 0}},
                        {{"spuId", "S09"}, {"itemName", "酸梅汤"}, {"currentNum", 5}}});
}

QString timeText(const QDateTime &t)
{
    // Resolution is one second and no time zone is written, so two writes within the same second
    // leave the same lastUpdateTime.
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

Json tableRow(int n)
{
    // Pads the number to two digits for the code only: table 3 has the id T3 and the code A03.
    // Tables 1 to 6 fall in area R1, higher ones in R2.
    const QString code = u"A%1"_s.arg(n, 2, 10, QLatin1Char('0'));
    return Json{{"id", u"T%1"_s.arg(n)},
                {"tableCode", code},
                {"tableName", code},
                {"areaId", n <= 6 ? "R1" : "R2"},
                {"areaName", n <= 6 ? "大厅" : "包间"}};
}

// One order (head, table and lines) numbered n, made at time t; lineSeq numbers its lines.
void makeOrder(int n, int lineCount, const QDateTime &t, int &lineSeq, Json &heads, Json &tables, Json &lines)
{
    const QString salesId = u"O%1"_s.arg(n);
    const QString salesNo = u"NO%1"_s.arg(n, 6, 10, QLatin1Char('0'));
    // Cycles through the eight tables that baseData() lists: order 8 sits at table 8 and order 9
    // is back at table 1, whether or not order 1 is still open.
    const int tableNo = (n - 1) % 8 + 1;
    const Json table = tableRow(tableNo);
    const QString tableName = table["tableName"].get<QString>();
    const QString tableId = table["id"].get<QString>();
    const QString created = timeText(t);
    // itemQty counts lines, not portions: an order of two lines has itemQty 2 although its
    // quantities are 1 and 2.
    heads.push_back(Json{{"id", salesId},
                         {"salesNo", salesNo},
                         {"storeId", "11112345566"},
                         {"mealNo", QString::number(n)},
                         {"serialNum", QString::number(n)},
                         {"status", "1"},
                         {"orderType", "N"},
                         {"salesType", "N"},
                         {"createdTime", created},
                         {"itemQty", lineCount},
                         {"personNum", 2},
                         {"tableName", tableName},
                         {"tableId", tableId},
                         {"optStatus", 0}});
    // This row ties the order to its table. It has an id of its own (ST1 for order 1), so clearing
    // a table matches on salesId and not on id.
    tables.push_back(Json{{"id", u"ST%1"_s.arg(n)},
                          {"salesId", salesId},
                          {"tableId", tableId},
                          {"tableCode", tableName},
                          {"tableName", tableName},
                          {"virtualId", ""},
                          {"storeId", "11112345566"},
                          {"areaId", table["areaId"]},
                          {"areaName", table["areaName"]},
                          {"status", 1},
                          {"createdTime", created}});
    for (int i = 0; i < lineCount; ++i) {
        // The start moves by three dishes per order and wraps at the end of the menu. Order 3 with
        // four lines takes indexes 9, 0, 1 and 2, which are S10, S01, S02 and S03.
        const Dish &d = dishes[(n * 3 + i) % dishCount];
        // Raised before use, so the first line is D1. The counter belongs to the caller and runs
        // on across orders, which keeps the line ids unique for heldLine().
        ++lineSeq;
        // Quantities alternate between 1 and 2 along the order, so a display gets lines with more
        // than one portion too. The served, making and returned counts start at zero and are moved
        // later by applyWrite().
        lines.push_back(Json{{"id", u"D%1"_s.arg(lineSeq)},
                             {"salesId", salesId},
                             {"spuId", d.spuId},
                             {"skuId", d.spuId},
                             {"itemId", d.spuId},
                             {"cateId", d.cateId},
                             {"itemName", d.name},
                             {"itemCode", d.code},
                             {"salesQty", 1.0 + (i % 2)},
                             {"salesPrice", d.price},
                             {"returnQty", 0.0},
                             {"crossoutNum", 0.0},
                             {"productionNum", 0.0},
                             {"salesNo", salesNo},
                             {"tableName", tableName},
                             {"tableId", tableId},
                             {"mealNo", QString::number(n)},
                             {"serialNum", QString::number(n)},
                             {"createdTime", created},
                             {"lastUpdateTime", created},
                             {"isDelete", 0},
                             {"itemType", "N"},
                             {"status", "1"},
                             {"orderType", "N"},
                             {"unitName", "份"}});
    }
}

} // namespace

// Fills the books with openOrders orders, numbered from 1. With the default of three they hold 2,
// 3 and 4 lines, so the line ids run from D1 to D9. The clock is kept by reference and must
// outlive this object.
FakeRestaurant::FakeRestaurant(merrow::Clock &clock, int openOrders)
    : m_clock(clock)
    , m_soldOut(startingSoldOut())
{
    // Creation times start ten minutes back and step by two minutes: the default three orders are
    // 10, 8 and 6 minutes old.
    for (int i = 0; i < openOrders; ++i) {
        ++m_orderSeq;
        makeOrder(m_orderSeq, 1 + (m_orderSeq % 4), m_clock.now().addSecs(-600 + 120 * i), m_lineSeq, m_heads, m_tables,
                  m_lines);
    }
}

// The responders capture this, so the restaurant must stay alive and at the same address for as
// long as the cashier may call them.
void FakeRestaurant::install(FakeCashier &cashier)
{
    // The loads, and the cooks' writes the display sends (make, serve, undo, return, clear a table, call a
    // number, a line's display setting).
    // The sold-out list the cashier keeps (load, save, delete, search, the next-day restore).
    for (const QString &biz :
         {u"LOGIN"_s, u"LOADDATA"_s, u"UPDATECROSSITEM"_s, u"RESUMECROSSITEM"_s, u"RETREATFOOD"_s, u"RETURNDETAIL"_s,
          u"CANCELTABLE"_s, u"PLAYCALLNO"_s, u"KDSITEMSET"_s, u"LOADSELECTOUT"_s, u"SAVESELECTOUT"_s,
          u"DELECTSELECTOUT"_s, u"SEARCHSELECTOUT"_s, u"UPDATESYSSETTING"_s})
        cashier.setResponder(biz, [this](const FakeFrame &f) { return reply(f); });
    // The guest side gets the very queues that queueData() reads, so both work on one set of
    // tickets.
    guest.install(cashier, m_queues);
    // A business type the restaurant does not know is refused, so a misspelt command cannot look done.
    cashier.setDefaultResponder([](const FakeFrame &f) { return FakeReply::refuse(unknownBusinessText(f.bizType)); });
}

QString FakeRestaurant::unknownBusinessText(const QString &bizType)
{
    return u"未知的业务类型: %1"_s.arg(bizType);
}

// Works as a chain in which the first part that knows the frame answers it. The last step,
// applyWrite(), accepts any type, so unknown types are refused only by the default responder that
// install() sets, not when this is called directly.
FakeReply FakeRestaurant::reply(const FakeFrame &request)
{
    if (std::optional<FakeReply> pickupReply = m_pickup.reply(request))
        return *pickupReply;
    if (request.bizType == u"LOGIN"_s) {
        const Json &c = request.content;
        // Both fields must be present and be strings; a numeric staff code is refused like a wrong
        // one, without a failing conversion.
        const Json *code = merrow::jsonFind(c, "staffCode");
        const Json *pass = merrow::jsonFind(c, "password");
        const bool ok = code && pass && code->is_string() && pass->is_string() && code->get<QString>() == staffCode
            && pass->get<QString>() == password;
        return ok ? FakeReply::ok(loginContent()) : FakeReply::refuse(u"员工编号或密码错误"_s);
    }
    if (request.bizType == u"LOADDATA"_s) {
        const Json &what = request.content;
        // The shape of the content picks the load: any string gives the master data, an array
        // holding just pos_queueOrder gives the queues, and everything else gives the sales
        // tables.
        if (what.is_string())
            return FakeReply::ok(baseData());
        if (what.is_array() && what.size() == 1 && what[0] == "pos_queueOrder")
            return FakeReply::ok(queueData());
        return FakeReply::ok(salesData());
    }
    if (std::optional<FakeReply> soldOut = soldOutReply(request))
        return *soldOut;
    return applyWrite(request);
}

// Handles the sold-out messages on m_soldOut and returns nullopt for any other type, which tells
// reply() to go on to applyWrite().
std::optional<FakeReply> FakeRestaurant::soldOutReply(const FakeFrame &request)
{
    const QString &biz = request.bizType;
    const Json &content = request.content;
    // The entries sit in an array under the content's own "content" key. Anything else yields an
    // empty array, so a malformed save or delete changes nothing and is still answered as done.
    const auto entries = [&content]() {
        const Json *list = content.is_object() ? merrow::jsonFind(content, "content") : nullptr;
        return list && list->is_array() ? *list : Json::array();
    };
    if (biz == u"LOADSELECTOUT"_s) {
        Json rows = Json::array();
        for (const Json &entry : m_soldOut)
            rows.push_back(Json{{"itemName", entry["itemName"]}, {"currentNum", entry["currentNum"]}});
        return FakeReply::ok(rows);
    }
    if (biz == u"SAVESELECTOUT"_s) {
        // A saved entry replaces the dish's entry, or joins the list.
        for (const Json &entry : entries()) {
            const Json spuId = entry.value("spuId", Json());
            // The defaults give every stored row all three keys, which the load above and
            // goodsRows() rely on when they index it. An entry without a count is stored with 0
            // and so marks the dish as sold out.
            const Json row{{"spuId", spuId},
                           {"itemName", entry.value("itemName", Json(""))},
                           {"currentNum", entry.value("currentNum", Json(0))}};
            auto held = std::find_if(m_soldOut.begin(), m_soldOut.end(),
                                     [&spuId](const Json &r) { return r["spuId"] == spuId; });
            if (held != m_soldOut.end())
                *held = row;
            else
                m_soldOut.push_back(row);
        }
        return FakeReply::ok();
    }
    if (biz == u"DELECTSELECTOUT"_s) {
        for (const Json &entry : entries()) {
            // Only the id decides what is removed; an id that is not on the list is passed over
            // and the reply is the same.
            const Json spuId = entry.value("spuId", Json());
            m_soldOut.erase(std::remove_if(m_soldOut.begin(), m_soldOut.end(),
                                           [&spuId](const Json &r) { return r["spuId"] == spuId; }),
                            m_soldOut.end());
        }
        return FakeReply::ok();
    }
    if (biz == u"SEARCHSELECTOUT"_s) {
        // By name, code or category, as the cashier's goods search matches.
        const Json *keyValue = content.is_object() ? merrow::jsonFind(content, "key") : nullptr;
        // A missing or non-string key becomes an empty string, which every field contains, so the
        // search then returns the whole menu. Matching ignores case: "rc0" finds the four dishes
        // RC01 to RC04.
        const QString key = keyValue && keyValue->is_string() ? keyValue->get<QString>().trimmed() : QString();
        Json rows = Json::array();
        for (const Json &sku : goodsRows()) {
            for (const char *field : {"itemName", "itemCode", "cateName"})
                if (sku[field].get<QString>().contains(key, Qt::CaseInsensitive)) {
                    rows.push_back(sku);
                    // Stops at the first matching field, so a dish that matches by both name and
                    // category is listed once.
                    break;
                }
        }
        return FakeReply::ok(rows);
    }
    if (biz == u"UPDATESYSSETTING"_s)
        return FakeReply::ok();
    return std::nullopt;
}

// Builds the rows afresh from dishes and m_soldOut on each call, so a saved or deleted sold-out
// entry shows in the next load and search.
Json FakeRestaurant::goodsRows() const
{
    Json skus = Json::array();
    for (const Dish &d : dishes) {
        // On the sold-out list with nothing left: sold out (2); else what is left, when the list limits it.
        int soldoutStatus = 0;
        // Zero together with status 0 means that no limit is set. At the start S04 gets status 2,
        // S09 gets status 0 with 5 left, and the other dishes get 0 and 0.
        int currentNum = 0;
        for (const Json &entry : m_soldOut)
            if (entry["spuId"] == d.spuId) {
                // A count that is not a number is taken as 0, which marks the dish as sold out.
                currentNum = entry["currentNum"].is_number() ? entry["currentNum"].get<int>() : 0;
                soldoutStatus = currentNum <= 0 ? 2 : 0;
            }
        skus.push_back(Json{{"id", d.spuId},
                            {"spuId", d.spuId},
                            {"itemId", d.spuId},
                            {"skuName", d.name},
                            {"itemName", d.name},
                            {"itemCode", d.code},
                            {"cateId", d.cateId},
                            {"cateName", cateNameOf(d.cateId)},
                            {"retailPrice", d.price},
                            {"soldoutStatus", soldoutStatus},
                            {"currentNum", currentNum}});
    }
    return skus;
}

// Returns a pointer into m_lines for changing the line in place, or null when no line has the id.
// Adding or erasing lines can invalidate the pointer, so use it at once and do not keep it.
Json *FakeRestaurant::heldLine(const Json &id)
{
    // Callers pass a null value when the id is missing; without this check it would equal the null
    // id of a held line that has none.
    if (!id.is_string())
        return nullptr;
    for (Json &held : m_lines)
        if (held["id"] == id)
            return &held;
    return nullptr;
}

// Changes the held rows for one write and answers with copies of the lines it touched under
// pos_salesdetail. An id that is not held is no error: the reply is still a success, with the line
// echoed or the list empty.
FakeReply FakeRestaurant::applyWrite(const FakeFrame &request)
{
    const Json &content = request.content;
    const QString &biz = request.bizType;
    const auto number = [](const Json &map, const char *key) {
        const Json *v = merrow::jsonFind(map, key);
        return v && v->is_number() ? v->get<double>() : 0.0;
    };
    // Treats a missing count as 0 and never lets the result fall below 0: taking 2 from a line
    // with 1 in making leaves 0.
    const auto add = [](Json &line, const char *key, double delta) {
        line[key] = std::max(0.0, line.value(key, 0.0) + delta);
    };
    const QString now = timeText(m_clock.now());
    if (!content.is_object())
        return FakeReply::ok(Json{{"pos_salesdetail", Json::array()}});
    // The cashier answers with the lines as it now holds them; a line it does not hold is answered as sent.
    Json answered = Json::array();
    if (biz == u"UPDATECROSSITEM"_s || biz == u"RESUMECROSSITEM"_s) {
        // Read only for RESUMECROSSITEM: 2 takes portions out of making, 3 moves served portions
        // back into making, and other values just lower the served count.
        const int undo = int(number(content, "optProcess"));
        const Json *sent = merrow::jsonFind(content, "salesDetail");
        for (const Json &line : sent && sent->is_array() ? *sent : Json::array()) {
            Json *held = line.is_object() ? heldLine(line.value("id", Json())) : nullptr;
            if (!held) {
                answered.push_back(line);
                continue;
            }
            // The quantities the display sends: currCrossoutNum is what is served or undone, a positive
            // productionNum without it what goes into making, a negative one what leaves making.
            const double served = number(line, "currCrossoutNum");
            const double making = number(line, "productionNum");
            if (biz == u"UPDATECROSSITEM"_s) {
                if (served > 0) {
                    // Serving 2 with productionNum -2 on a line with 2 in making ends with 2
                    // served and 0 in making. A positive productionNum sent along with a served
                    // count is ignored.
                    add(*held, "crossoutNum", served);
                    if (making < 0)
                        add(*held, "productionNum", making);
                } else if (making > 0) {
                    add(*held, "productionNum", making);
                }
            } else if (undo == 2) {
                // Making back to the queue: 0 stands for all of it.
                const double inMaking = held->value("productionNum", 0.0);
                // With 3 in making, a count of 1 leaves 2, while a count of 0 or of 5 leaves none.
                add(*held, "productionNum", -(served > 0 ? std::min(served, inMaking) : inMaking));
            } else {
                // For optProcess 3 with 2 served and a count of 1, the line ends with 1 served and
                // one more in making.
                add(*held, "crossoutNum", -served);
                if (undo == 3)
                    add(*held, "productionNum", served);
            }
            (*held)["lastUpdateTime"] = now;
            // Appends a copy, so the counts and the time have to be set before this.
            answered.push_back(*held);
        }
    } else if (biz == u"RETURNDETAIL"_s || biz == u"RETREATFOOD"_s) {
        if (Json *held = heldLine(content.value("salesDetailId", Json()))) {
            // What can still be returned. With 2 ordered and 1 already returned, a request for 3
            // returns just 1 more, so returnQty does not exceed salesQty.
            const double open = held->value("salesQty", 0.0) - held->value("returnQty", 0.0);
            add(*held, "returnQty", std::min(number(content, "returnQty"), open));
            (*held)["lastUpdateTime"] = now;
            answered.push_back(*held);
        }
    } else if (biz == u"CANCELTABLE"_s) {
        // The table is cleared: its order leaves the open orders, its lines are answered as deleted.
        const Json salesId = content.value("salesId", Json());
        for (Json &line : m_lines) {
            if (line["salesId"] != salesId)
                continue;
            // Marked and copied into the answer before the erase below; once the rows are gone
            // there would be nothing left to report as deleted.
            line["isDelete"] = 1;
            line["lastUpdateTime"] = now;
            answered.push_back(line);
        }
        // The key is a parameter because lines and table rows keep the order's id in salesId,
        // whereas a head has it as its own id.
        const auto ofOrder = [&salesId](const Json &row, const char *key) { return row.value(key, Json()) == salesId; };
        for (Json *rows : {&m_lines, &m_tables})
            rows->erase(
                std::remove_if(rows->begin(), rows->end(), [&](const Json &row) { return ofOrder(row, "salesId"); }),
                rows->end());
        m_heads.erase(
            std::remove_if(m_heads.begin(), m_heads.end(), [&](const Json &row) { return ofOrder(row, "id"); }),
            m_heads.end());
    } else if (biz == u"PLAYCALLNO"_s) {
        // Here the line's id is nested in a detail object. The called mark stays on the held line,
        // so later sales loads carry it too.
        const Json *detail = merrow::jsonFind(content, "detail");
        if (Json *held = detail && detail->is_object() ? heldLine(detail->value("id", Json())) : nullptr) {
            (*held)["isCalledDish"] = "1";
            (*held)["calledDishTime"] = now;
            answered.push_back(*held);
        }
    } else if (const Json *sent = merrow::jsonFind(content, "salesDetail"); sent && sent->is_array()) {
        // Other writes, such as KDSITEMSET, are echoed without touching the books, so a later load
        // does not show them.
        answered = *sent;
    }
    return FakeReply::ok(Json{{"pos_salesdetail", answered}});
}

void FakeRestaurant::addOpenOrder(const Json &head, const Json &lines, const Json &table)
{
    // Head and table are optional, the lines are simply appended. Nothing checks ids or moves the
    // counters, so choose ids that newOrder() will not give out: after the default three orders it
    // continues with O4 and D10.
    if (head.is_object())
        m_heads.push_back(head);
    for (const Json &line : lines)
        m_lines.push_back(line);
    if (table.is_object())
        m_tables.push_back(table);
}

void FakeRestaurant::applyLines(const Json &lines)
{
    // Replaces the whole line rather than merging, so fields left out are lost. Each line needs an
    // id; one that is not held is ignored, and a line marked as deleted stays in the list.
    for (const Json &line : lines)
        for (Json &held : m_lines)
            if (held["id"] == line["id"])
                held = line;
}

Json FakeRestaurant::loginContent() const
{
    // The staff code is the constant that reply() checks at login, and the store id is the one
    // makeOrder() writes into heads and table rows; change those together.
    return Json{{"version", cashierVersion},
                {"differenceTime", 0},
                {"staff", {{"id", "E1"}, {"staffCode", staffCode}, {"staffName", "张师傅"}}},
                {"cashier", {{"id", "E9"}, {"staffCode", "9001"}, {"staffName", "收银台"}}},
                {"store",
                 {{"id", "11112345566"},
                  {"storeName", "示例小馆"},
                  {"storeSysCode", "DEMO001"},
                  {"userName", "demo"},
                  {"staffCode", staffCode}}},
                {"pos_printer",
                 Json::array({{{"id", "P1"},
                               {"name", "后厨打印机"},
                               {"ip", "127.0.0.1"},
                               {"port", 9100},
                               {"printerType", "K"},
                               {"interface", "I"},
                               {"paperWidth", 80}}})},
                {"storeParam",
                 {{"adsSetting",
                   Json::array({{{"paramKey", "kdsQueueQueuing"}, {"paramValue", "排队中"}},
                                {{"paramKey", "kdsQueueMaking"}, {"paramValue", "制作中"}},
                                {{"paramKey", "kdsQueueCalling"}, {"paramValue", "请取餐"}}})}}}};
}

Json FakeRestaurant::baseData() const
{
    Json spus = Json::array();
    for (const Dish &d : dishes)
        spus.push_back(Json{{"id", d.spuId}, {"spuCode", d.code}, {"spuName", d.name}, {"cateId", d.cateId}});
    // The all-dishes entry is added by hand because it is not in categories, so no dish can belong
    // to it.
    Json cats = Json::array({{{"id", allDishesCategory}, {"cateName", "全部"}}});
    for (const auto &c : categories)
        cats.push_back(Json{{"id", c[0]}, {"cateCode", c[1]}, {"cateName", c[2]}});
    Json tables = Json::array();
    // The count must match the modulus in makeOrder(), or orders would name tables that the
    // display never received.
    for (int n = 1; n <= 8; ++n)
        tables.push_back(tableRow(n));
    return Json{
        {"pos_item_spu", spus},
        {"pos_item_sku", goodsRows()},
        {"pos_category", cats},
        {"pos_store_table", tables},
        {"pos_salestable", m_tables},
        {"pos_store_area", Json::array({{{"id", "R1"}, {"areaName", "大厅"}}, {{"id", "R2"}, {"areaName", "包间"}}})},
        {"pos_kdsDeviceItems", Json::array()},
        {"pos_digital_menu", guest.digitalMenus()}};
}

Json FakeRestaurant::salesData() const
{
    // The key is pos_salesTable here but pos_salestable in baseData(). JSON keys are
    // case-sensitive, so the two are not interchangeable, though both carry m_tables.
    return Json{{"pos_salesTable", m_tables},
                {"pos_salesdetail", m_lines},
                {"pos_salesh", m_heads},
                {"pos_printer", Json::array()},
                {"pos_staff", Json::array({{{"id", "E1"}, {"staffCode", staffCode}, {"staffName", "张师傅"}}})}};
}

Json FakeRestaurant::queueData() const
{
    return m_queues.queueData();
}

Json FakeRestaurant::newOrder()
{
    // The order is built in arrays of its own so that the returned content holds just this order,
    // and is then copied into the open ones. Its size follows its number: order 4 has one line,
    // order 5 has two.
    Json heads = Json::array();
    Json tables = Json::array();
    Json lines = Json::array();
    ++m_orderSeq;
    makeOrder(m_orderSeq, 1 + (m_orderSeq % 4), m_clock.now(), m_lineSeq, heads, tables, lines);
    for (const Json &h : heads)
        m_heads.push_back(h);
    for (const Json &t : tables)
        m_tables.push_back(t);
    for (const Json &l : lines)
        m_lines.push_back(l);
    return Json{{"pos_salesTable", tables}, {"pos_salesh", heads}, {"pos_salesdetail", lines}};
}

Json FakeRestaurant::pushNewOrder(FakeCashier &cashier)
{
    // The order joins the books before the push, so a display that reloads on receiving it already
    // finds it, and it stays open even if no kitchen board is connected.
    Json order = newOrder();
    cashier.pushTo(kitchenModes, cashier.pushFrame(u"PUSHSALESUPDATE"_s, order));
    return order;
}

bool FakeRestaurant::pushQueueCall(FakeCashier &cashier, int persons)
{
    // The number is taken and the call made before UPDATEQUEUE goes out, so displays that reload
    // on it see the queues after the call. That frame is sent even when no ticket was called.
    m_queues.takeNumber(m_queues.queueIdFor(persons), QString::number(persons));
    const bool called = m_queues.pushNextCall(cashier);
    cashier.pushTo(FakeQueues::displayModes, cashier.pushFrame(u"UPDATEQUEUE"_s, Json::object(), u"MobileKqd"_s));
    return called;
}

std::optional<QString> FakeRestaurant::pushPickupCall(FakeCashier &cashier)
{
    const std::optional<Json> call = m_pickup.nextCall();
    if (!call)
        return std::nullopt;
    const Json frame = cashier.pushFrame(u"PUSHSALESUPDATE"_s, *call, u"MobileKqd"_s);
    // A frame that reached no pickup board counts as no call, so the caller gets a number only if
    // a board was sent it.
    if (cashier.pushTo(FakeRestaurantPickup::displayModes, frame) == 0)
        return std::nullopt;
    return (*call)["callInfo"]["queueNo"].get<QString>();
}

// Builds the content without touching any restaurant's books. Its ids start again at O1 and D1, so
// they overlap with those of a restaurant's own open orders.
Json FakeRestaurant::salesUpdateWithLines(int lineCount, const QDateTime &time)
{
    Json heads = Json::array();
    Json tables = Json::array();
    Json lines = Json::array();
    int lineSeq = 0;
    // Ten lines become orders of 4, 4 and 2. Each pass adds at least one line, so the loop ends; a
    // count of 0 or less gives three empty arrays.
    for (int n = 1; int(lines.size()) < lineCount; ++n)
        makeOrder(n, qMin(4, lineCount - int(lines.size())), time, lineSeq, heads, tables, lines);
    return Json{{"pos_salesTable", tables}, {"pos_salesh", heads}, {"pos_salesdetail", lines}};
}

} // namespace kdstest
