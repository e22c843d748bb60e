#pragma once

#include "fake_cashier.h"

#include <optional>

namespace kdstest {

// The fake restaurant's pickup counter and its dish monitor. A pickup order follows the one before every
// 15 s and moves on by its age (queuing 45 s, making 60 s, ready 120 s, then picked up), so a pickup board
// that reloads sees orders move between its columns. The dish monitor gets dish lines made from 1 to 38
// minutes before the restaurant opened its doors, so that every waiting level shows and the waits grow.
class FakeRestaurantPickup
{
public:
    static constexpr qint64 orderEveryMs = 15'000;
    static constexpr qint64 queuingMs = 45'000;
    static constexpr qint64 makingMs = 60'000;
    static constexpr qint64 readyMs = 120'000;
    // The displays that take the pickup calls.
    static inline const QStringList displayModes = {QStringLiteral("KQD")};

    explicit FakeRestaurantPickup(merrow::Clock &clock);

    // The answer to a pickup board's or a dish monitor's load; nothing for any other request.
    std::optional<FakeReply> reply(const FakeFrame &request) const;

    // LOADDATA ["pos_salesh", "pos_storeparam"]: the pickup orders as they stand now.
    Json pickupData() const;
    // A dish monitor's sales load: open orders, their tables and their dish lines.
    Json monitorSalesData() const;
    // The PUSHSALESUPDATE content (for "MobileKqd") that calls the order that was made ready last, once per
    // order; nothing when no order was made ready since the last call.
    std::optional<Json> nextCall();

    // The pickup order numbered n as it stands now; its number ("salesNo") is 1000 + n.
    Json pickupHead(qint64 n) const;

private:
    qint64 ageMsOf(qint64 n) const;
    qint64 lastReadyOrder() const;

    merrow::Clock &m_clock;
    qint64 m_originMs = 0; // wall time at which order 0 was taken
    qint64 m_openedMs = 0; // wall time at which the restaurant opened
    qint64 m_lastCalled = 0;
};

} // namespace kdstest
