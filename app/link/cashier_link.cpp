/*
 * Settles the dialled port at the first call and keeps it; unparsable text, 0 or 70000 gives the
 * constant.
 */
#include "link/cashier_link.h"

#include <QtGlobal>

namespace kds {

int cashierLinkPort()
{
    static const int port = [] {
        bool ok = false;
        const int p = qEnvironmentVariableIntValue("KDS_CASHIER_PORT", &ok);
        return ok && p > 0 && p < 65536 ? p : kCashierLinkPort;
    }();
    return port;
}

} // namespace kds
