/*
 * Copies three listed keys from a called ticket, so a field added to the ticket stays out unless
 * listed here.
 */
#include "records/queue_call_log.h"

namespace kds {

Json queueCallForLog(const Json &callMap)
{
    Json logged = Json::object();
    if (!callMap.is_object())
        return logged;
    for (const char *key : {"queueNo", "queueName", "personNum"}) {
        const auto found = callMap.find(key);
        if (found != callMap.end())
            logged[key] = *found;
    }
    return logged;
}

} // namespace kds
