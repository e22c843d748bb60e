#include "engine/session/kds_connection_state.h"

namespace kds {

KdsConnectionState KdsConnectionState::disconnectedState()
{
    KdsConnectionState s;
    s.intentionalDisconnect = true;
    return s;
}

KdsConnectionState KdsConnectionState::copyWith(const Changes &c) const
{
    KdsConnectionState s = *this;
    if (c.connectionState)
        s.connectionState = *c.connectionState;
    if (c.serverUrl)
        s.serverUrl = *c.serverUrl;
    s.errorMessage = c.errorMessage;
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
