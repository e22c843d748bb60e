#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

namespace kds {

// What a log line may hold of a called queue ticket (a ticket map as the cashier sends it): its number,
// its queue's name and its person count, as they came. Everything else stays out of the logs, above all
// the guest's phone number that the take-number kiosk sends with the ticket.
KDS_APP_EXPORT Json queueCallForLog(const Json &callMap);

} // namespace kds
