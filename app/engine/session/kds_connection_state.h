#pragma once

#include "link/ws_types.h"

#include <QString>
#include <optional>

namespace kds {

// The cashier link as the screens see it.
struct KDS_APP_EXPORT KdsConnectionState
{
    WsConnectionState connectionState = WsConnectionState::disconnected;
    std::optional<QString> serverUrl; // address ":" port of the server in use
    std::optional<QString> errorMessage; // the last error to show
    bool intentionalDisconnect = false; // closed by request: nothing reconnects on its own
    int reconnectNonce = 0; // rises whenever the link becomes connected again
    bool circuitOpen = false; // the breaker's pause is running
    int circuitCooldownRemaining = 0; // seconds left in the pause

    // The state a requested disconnect leaves: the initial one, marked intentional.
    static KdsConnectionState disconnectedState();

    // Fields left out keep their value, except errorMessage, which always takes the value given
    // (so a copy that names no error clears it).
    struct Changes
    {
        std::optional<WsConnectionState> connectionState = {};
        std::optional<std::optional<QString>> serverUrl = {};
        std::optional<QString> errorMessage = {};
        std::optional<bool> intentionalDisconnect = {};
        std::optional<int> reconnectNonce = {};
        std::optional<bool> circuitOpen = {};
        std::optional<int> circuitCooldownRemaining = {};
    };
    KdsConnectionState copyWith(const Changes &changes) const;

    bool operator==(const KdsConnectionState &) const = default;
};

} // namespace kds
