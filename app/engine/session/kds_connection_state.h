#pragma once

#include "link/ws_types.h"

#include <QString>
#include <optional>

namespace kds {

// Why the link failed or is down, beside the error's text; screens tell the user by the code, never by
// the text.
enum class KdsConnectionError {
    refused, // the cashier PC refused the connection
    socketFailed, // the handshake or the open socket failed otherwise
    handshakeTimeout, // the handshake did not finish in time
    badFrame, // an incoming frame could not be read
    pushFailed, // a push could not be taken in
    retriesExhausted, // the transport gave up its retries
    connectTimeout, // the login's wait for the link ran out
    reconnectFailed, // the reconnect loop gave up
    unstableNetwork, // the breaker paused the reconnect loop
};

// The code of an error of the link.
KDS_APP_EXPORT KdsConnectionError connectionErrorOf(WsErrorCode code);

// The cashier link as the screens see it.
struct KDS_APP_EXPORT KdsConnectionState
{
    WsConnectionState connectionState = WsConnectionState::disconnected;
    std::optional<QString> serverUrl; // address ":" port of the server in use
    std::optional<QString> errorMessage; // the last error to show
    std::optional<KdsConnectionError> errorCode; // why: set and cleared with errorMessage
    bool intentionalDisconnect = false; // closed by request: nothing reconnects on its own
    int reconnectNonce = 0; // rises whenever the link becomes connected again
    bool circuitOpen = false; // the breaker's pause is running
    int circuitCooldownRemaining = 0; // seconds left in the pause

    // The state a requested disconnect leaves: the initial one, marked intentional.
    static KdsConnectionState disconnectedState();

    // Fields left out keep their value, except errorMessage and errorCode, which always take the value
    // given (so a copy that names no error clears it).
    struct Changes
    {
        std::optional<WsConnectionState> connectionState = {};
        std::optional<std::optional<QString>> serverUrl = {};
        std::optional<QString> errorMessage = {};
        std::optional<KdsConnectionError> errorCode = {};
        std::optional<bool> intentionalDisconnect = {};
        std::optional<int> reconnectNonce = {};
        std::optional<bool> circuitOpen = {};
        std::optional<int> circuitCooldownRemaining = {};
    };
    KdsConnectionState copyWith(const Changes &changes) const;

    bool operator==(const KdsConnectionState &) const = default;
};

} // namespace kds
