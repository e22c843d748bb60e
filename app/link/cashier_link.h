#pragma once

#include "core/app_export.h"

namespace kds {

// The cashier PC's link port.
inline constexpr int kCashierLinkPort = 10002;

// The port the display dials: kCashierLinkPort, unless the environment variable KDS_CASHIER_PORT (read
// once, at the first call) holds another port number. It is not a user setting: the demo's fake cashier
// and tests use it when 10002 is taken.
KDS_APP_EXPORT int cashierLinkPort();

} // namespace kds
