#pragma once

#include "app_entry.h"

#include <QString>

namespace kds {

// The state of the link's socket as the transport reports it.
enum class WsConnectionState { disconnected, connecting, connected, reconnecting };

// The coarse kind of a frame; every business type of the cashier PC falls under system.
enum class MessageType { system, product, category, order, inventory, settings };

KDS_APP_EXPORT QString stateName(WsConnectionState state); // "disconnected", "connecting", ...
KDS_APP_EXPORT QString typeName(MessageType type); // "system", "product", ...

} // namespace kds
