#pragma once

#include "link/ws_message.h"

#include <optional>
#include <string_view>

namespace kds {

// A frame read from its text with a sales push's order lists (tables, heads, dish lines) read straight into their
// records as the parser meets them: no tree is built for them nor freed after, which is most of what reading a push
// costs. A PUSHSALESUPDATE comes back with its typed push (WsMessage::typed, a shared const CashierPush), what
// readCashierFrame makes of the parsed frame; a frame that holds no order lists comes back as the parser builds it.
// Nothing when the text is not a JSON object, or when a push's list, one of its rows or its envelope does not read:
// the caller then reads the frame the usual way, which tells why.
KDS_APP_EXPORT std::optional<WsMessage> readFrameWithPushText(std::string_view utf8);

} // namespace kds
