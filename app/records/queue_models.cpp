/*
 * Builds the take-a-number records from maps and turns an announcement back into one. Texts are
 * read leniently into optionals, while a ticket's two integers go through ticketInt, which never
 * leaves them unset.
 */
#include "records/queue_models.h"

#include "records/queue_call_log.h"

#include <cmath>

namespace kds {

namespace {
// The ticket's integer rule: nothing and anything unreadable give 0.
qint64 ticketInt(const Json &map, std::string_view key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return 0;
    if (v->is_number())
        return saturatedNumber(*v).value_or(0);
    // A number sent as text, such as "12", counts as 12; booleans, arrays and objects fall through
    // to 0.
    if (v->is_string())
        return lenient::parseInt(merrow::jsonTextForm(*v)).value_or(0);
    return 0;
}
} // namespace

QueueDetail QueueDetail::fromMap(const Json &map)
{
    QueueDetail d;
    d.queueId = lenient::text(map, "queueId");
    // An unreadable value becomes 0, so isCalled() takes the ticket as still waiting.
    d.callNum = ticketInt(map, "callNum");
    d.queueNo = lenient::text(map, "queueNo");
    d.createdTime = lenient::text(map, "createdTime");
    d.lastUpdateTime = lenient::text(map, "lastUpdateTime");
    d.personNum = lenient::text(map, "personNum");
    d.isDelete = ticketInt(map, "isDelete");
    return d;
}

QueueOrder QueueOrder::fromMap(const Json &map)
{
    QueueOrder q;
    q.id = lenient::text(map, "id");
    q.queueName = lenient::text(map, "queueName");
    q.queueNum = lenient::text(map, "queueNum");
    q.beginNo = lenient::text(map, "beginNo");
    return q;
}

QueueCall QueueCall::fromMap(const Json &map)
{
    QueueCall c;
    c.queueNo = lenient::text(map, "queueNo");
    c.queueName = lenient::text(map, "queueName");
    c.personNum = lenient::text(map, "personNum");
    c.tmpQueueName = lenient::text(map, "tmpQueueName");
    c.tmpPersonNum = lenient::text(map, "tmpPersonNum");
    // Taken from the raw map, so the values keep their JSON types, unlike the text fields above.
    c.logForm = queueCallForLog(map);
    return c;
}

Json CallInfo::toMap() const
{
    // All five keys are set, even when a value is absent.
    Json m = Json::object();
    m["content"] = toJson(content);
    m["queueNo"] = toJson(queueNo);
    m["queueName"] = toJson(queueName);
    m["personNum"] = toJson(personNum);
    m["isPlayToPC"] = isPlayToPC;
    return m;
}

} // namespace kds
