#pragma once

#include "core/app_export.h"

#include <QMetaType>
#include <QString>

namespace kds {

// The state of the link's socket as the transport reports it.
enum class WsConnectionState { disconnected, connecting, connected, reconnecting };

// The coarse kind of a frame; every business type of the cashier PC falls under system.
enum class MessageType { system, product, category, order, inventory, settings };

// What went wrong on the link. Listeners branch on the code; the text is the one the link logs and shows.
enum class WsErrorCode {
    connectionRefused, // the cashier PC refused the connection (the socket's own text)
    connectionFailed, // the handshake or the open socket failed otherwise (the socket's own text)
    handshakeTimeout, // the handshake did not finish in time
    badFrame, // an incoming frame broke the reading rules ("消息解析错误: ...")
    retriesExhausted, // the transport gave up reconnecting ("连接失败，已达到最大重试次数")
    pushFailed, // a listener could not take a push in ("消息解析错误: ...")
};

struct KDS_APP_EXPORT WsError
{
    WsErrorCode code = WsErrorCode::connectionFailed;
    QString text;

    bool operator==(const WsError &) const = default;
};

KDS_APP_EXPORT QString stateName(WsConnectionState state); // "disconnected", "connecting", ...
KDS_APP_EXPORT QString typeName(MessageType type); // "system", "product", ...

} // namespace kds

Q_DECLARE_METATYPE(kds::WsConnectionState)
Q_DECLARE_METATYPE(kds::WsError)
