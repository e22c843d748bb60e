/*
 * Gives the link's connection states and message types their fixed lower-case names, with an empty
 * text for a value outside the enum.
 */
#include "link/ws_types.h"

namespace kds {

QString stateName(WsConnectionState state)
{
    switch (state) {
    case WsConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case WsConnectionState::connecting:
        return QStringLiteral("connecting");
    case WsConnectionState::connected:
        return QStringLiteral("connected");
    case WsConnectionState::reconnecting:
        return QStringLiteral("reconnecting");
    }
    return QString();
}

// WsMessage::headOf compares a frame's bizType with these texts and fullAction() builds on them,
// so changing one changes which frames are recognised.
QString typeName(MessageType type)
{
    switch (type) {
    case MessageType::system:
        return QStringLiteral("system");
    case MessageType::product:
        return QStringLiteral("product");
    case MessageType::category:
        return QStringLiteral("category");
    case MessageType::order:
        return QStringLiteral("order");
    case MessageType::inventory:
        return QStringLiteral("inventory");
    case MessageType::settings:
        return QStringLiteral("settings");
    }
    return QString();
}

} // namespace kds
