/*
 * Maps the link's error codes to the ones screens use and derives each new connection state as a
 * changed copy of an old one, leaving the old one untouched.
 */
#include "engine/session/kds_connection_state.h"

namespace kds {

KdsConnectionError connectionErrorOf(WsErrorCode code)
{
    switch (code) {
    case WsErrorCode::connectionRefused:
        return KdsConnectionError::refused;
    case WsErrorCode::connectionFailed:
        return KdsConnectionError::socketFailed;
    case WsErrorCode::handshakeTimeout:
        return KdsConnectionError::handshakeTimeout;
    case WsErrorCode::badFrame:
        return KdsConnectionError::badFrame;
    case WsErrorCode::retriesExhausted:
        return KdsConnectionError::retriesExhausted;
    case WsErrorCode::pushFailed:
        return KdsConnectionError::pushFailed;
    }
    return KdsConnectionError::socketFailed;
}

KdsConnectionState KdsConnectionState::disconnectedState()
{
    // Starting from a fresh value also drops the server address and puts reconnectNonce back to 0.
    KdsConnectionState s;
    s.intentionalDisconnect = true;
    return s;
}

KdsConnectionState KdsConnectionState::copyWith(const Changes &c) const
{
    KdsConnectionState s = *this;
    if (c.connectionState)
        s.connectionState = *c.connectionState;
    // The outer optional says whether to change the address; an empty inner one clears it.
    if (c.serverUrl)
        s.serverUrl = *c.serverUrl;
    // Copying a retriesExhausted state with only connectionState given empties both; a caller that
    // wants to keep the error must pass it again.
    s.errorMessage = c.errorMessage;
    s.errorCode = c.errorCode;
    if (c.intentionalDisconnect)
        s.intentionalDisconnect = *c.intentionalDisconnect;
    if (c.reconnectNonce)
        s.reconnectNonce = *c.reconnectNonce;
    if (c.circuitOpen)
        s.circuitOpen = *c.circuitOpen;
    if (c.circuitCooldownRemaining)
        s.circuitCooldownRemaining = *c.circuitCooldownRemaining;
    return s;
}

} // namespace kds
