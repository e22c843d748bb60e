/*
 * Converts frames of the cashier link to messages and back, and finds the payload and a short log
 * form. Both ways of reading a frame go through headOf for the fields around the payload, then
 * copy or move "data" in themselves. Wrong kinds in the checked fields throw, while absent fields
 * keep the struct's defaults.
 */
#include "link/kds_ws_message.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

constexpr std::array<std::string_view, 4> msgMapKeys = {"content", "msg", "message", "errorMessage"};

// Makes no check of the value's kind, unlike the tests for bizType, swapType and success: what is
// present goes through jsonTextForm.
std::optional<QString> textOf(const Json &frame, std::string_view key)
{
    if (const Json *v = merrow::jsonPresent(frame, key))
        return merrow::jsonTextForm(*v);
    return std::nullopt;
}

} // namespace

KdsWsMessage KdsWsMessage::fromJson(const Json &frame)
{
    KdsWsMessage m = headOf(frame);
    if (const Json *v = merrow::jsonPresent(frame, "data"))
        m.data = *v;
    return m;
}

KdsWsMessage KdsWsMessage::fromJson(Json &&frame)
{
    // Must run before the move below, since headOf may look for msg inside "data", which is
    // emptied by the move.
    KdsWsMessage m = headOf(frame);
    // A push's lists are taken over, not copied: the frame is read once and dropped.
    if (const auto v = frame.find("data"); v != frame.end() && !v->is_null())
        m.data = std::move(*v);
    return m;
}

KdsWsMessage KdsWsMessage::headOf(const Json &frame)
{
    if (!frame.is_object())
        throw WsDecodeError(u"frame is not a JSON object"_s);
    KdsWsMessage m;
    if (const Json *v = merrow::jsonPresent(frame, "bizType")) {
        if (!v->is_string())
            throw WsDecodeError(u"\"bizType\" is not a text"_s);
        m.bizType = merrow::qs(v->get_ref<const std::string &>());
    }
    if (const Json *v = merrow::jsonPresent(frame, "swapType")) {
        if (!v->is_number_integer())
            throw WsDecodeError(u"\"swapType\" is not an integer"_s);
        m.swapType = v->get<qint64>();
    }
    m.uniqueSwapId = textOf(frame, "uniqueSwapId");
    m.msgType = textOf(frame, "msgType");
    m.deviceId = textOf(frame, "deviceId");
    m.version = textOf(frame, "version");
    m.createTime = textOf(frame, "createTime");
    m.pushTime = textOf(frame, "pushTime");
    if (const Json *v = merrow::jsonPresent(frame, "success")) {
        if (!v->is_boolean())
            throw WsDecodeError(u"\"success\" is not a boolean"_s);
        m.success = v->get<bool>();
    }
    // The first key that yields a text ends the search. One that yields none leaves msg empty and
    // the next is tried.
    for (std::string_view key : {"msg", "message", "errorMessage", "content", "data"}) {
        if (const Json *v = merrow::jsonFind(frame, key))
            if ((m.msg = pickMessageText(*v, msgMapKeys)))
                break;
    }
    m.event = textOf(frame, "EVENT");
    return m;
}

// linkFailure is not written. A msg that was found under another key, such as "message", goes out
// as "msg".
Json KdsWsMessage::toJson() const
{
    Json j = Json::object();
    j["bizType"] = bizType;
    j["swapType"] = swapType;
    if (data)
        j["data"] = *data;
    auto put = [&j](const char *key, const std::optional<QString> &v) {
        if (v)
            j[key] = *v;
    };
    put("uniqueSwapId", uniqueSwapId);
    put("msgType", msgType);
    put("deviceId", deviceId);
    put("version", version);
    put("createTime", createTime);
    put("pushTime", pushTime);
    j["success"] = success;
    put("msg", msg);
    put("EVENT", event);
    return j;
}

KdsWsMessage KdsWsMessage::failure(const QString &bizType, const QString &msg)
{
    KdsWsMessage m;
    m.bizType = bizType;
    m.success = false;
    m.msg = msg;
    return m;
}

const Json &KdsWsMessage::content() const
{
    // Static, so that the reference returned for a message without data stays valid after the
    // call.
    static const Json none;
    if (!data)
        return none;
    if (data->is_object())
        if (const Json *c = merrow::jsonFind(*data, "content"))
            return *c;
    return *data;
}

QString briefForm(const std::optional<Json> &value)
{
    if (!value || value->is_null())
        return u"(null)"_s;
    const QString text =
        value->is_string() ? merrow::qs(value->get_ref<const std::string &>()) : merrow::jsonDump(*value);
    // The size counts UTF-16 units, so an emoji may count as two. A text of 300 is kept whole; one
    // of 301 is cut to 300 and followed by its full length, 301.
    if (text.size() <= 300)
        return text;
    return text.left(300) + u"…(共"_s + QString::number(text.size()) + u"字)"_s;
}

} // namespace kds
