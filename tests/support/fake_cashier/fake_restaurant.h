#pragma once

#include "fake_cashier.h"
#include "fake_restaurant_guest.h"
#include "fake_restaurant_pickup.h"
#include "fake_restaurant_queue.h"

namespace kdstest {

// A small restaurant as a cashier PC would hold it: staff, store, printers, categories, dishes, tables
// and a few open orders. It answers the display's LOGIN and LOADDATA, keeps the books of the cooks' writes
// (a later load returns the lines as the writes left them) and makes new orders for pushes.
class FakeRestaurant
{
public:
    // The displays that take the new orders: the kitchen boards.
    static inline const QStringList kitchenModes = {QStringLiteral("KDS")};

    static inline const QString staffCode = QStringLiteral("1001");
    static inline const QString password = QStringLiteral("123456");
    // Newer than V0.01.63 by number (and older as plain text), so the display compresses its payloads.
    static inline const QString cashierVersion = QStringLiteral("V0.01.100");

    explicit FakeRestaurant(merrow::Clock &clock, int openOrders = 3);

    // The kiosk's queue and the menu board's menus.
    FakeRestaurantGuest guest;

    // Answers the business types the restaurant knows on the cashier and refuses every other one.
    void install(FakeCashier &cashier);
    // The refusal's message for a business type the restaurant does not know.
    static QString unknownBusinessText(const QString &bizType);

    // The content of a successful LOGIN reply.
    Json loginContent() const;
    // LOADDATA "*": the store's master data.
    Json baseData() const;
    // LOADDATA of the sales tables: open orders with their tables and dish lines.
    Json salesData() const;
    // LOADDATA ["pos_queueOrder"].
    Json queueData() const;
    // The take-a-number queues and their tickets.
    FakeQueues &queues() { return m_queues; }

    // A new order of 1 to 4 dishes, kept among the open orders; the content of its PUSHSALESUPDATE.
    Json newOrder();
    // The demo's pushes, each only to the displays that take it. A new order to the kitchen boards; its
    // content.
    Json pushNewOrder(FakeCashier &cashier);
    // A guest takes a number for this many persons, the next waiting ticket is called and the queue
    // displays reload their queues; false when no ticket waited.
    bool pushQueueCall(FakeCashier &cashier, int persons);
    // The pickup order made ready last is called on the pickup boards; its number, nothing when no order
    // was made ready since the last call or no pickup board is connected.
    std::optional<QString> pushPickupCall(FakeCashier &cashier);
    // An open order as a test writes it: its head (none for more lines of a known order), its dish lines
    // and (when given) its table, answered by every later LOADDATA of the sales tables.
    void addOpenOrder(const Json &head, const Json &lines, const Json &table = Json());
    // Lines as the cashier now holds them after a write it applied: each replaces the open line of its id.
    void applyLines(const Json &lines);
    // A PUSHSALESUPDATE content holding lines dish lines spread over orders of 4 lines each.
    static Json salesUpdateWithLines(int lines, const QDateTime &time);

    // The pickup counter and the dish monitor's data.
    FakeRestaurantPickup &pickup() { return m_pickup; }

    // The answer to one frame, as the installed responder gives it (for rigs without a link).
    FakeReply reply(const FakeFrame &request);

    // The store's goods ("pos_item_sku"): name, code and category of each dish, and its sold-out state.
    Json goodsRows() const;

private:
    // A cook's write applied to the books: make, serve, undo, return, clear a table, call a dish.
    FakeReply applyWrite(const FakeFrame &request);
    // The sold-out list's messages; nothing for any other.
    std::optional<FakeReply> soldOutReply(const FakeFrame &request);
    Json *heldLine(const Json &id);

    merrow::Clock &m_clock;
    FakeQueues m_queues{m_clock};
    int m_orderSeq = 0;
    int m_lineSeq = 0;
    Json m_tables = Json::array();
    Json m_heads = Json::array();
    Json m_lines = Json::array();
    Json m_soldOut; // {spuId, itemName, currentNum}
    FakeRestaurantPickup m_pickup{m_clock};
};

} // namespace kdstest
