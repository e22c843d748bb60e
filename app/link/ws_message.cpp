/*
 * Turns decoded JSON frames into WsMessage values and describes how requests end. Both fromJson
 * forms let headOf check and copy the leading fields, which throws WsDecodeError on a broken rule,
 * and then attach the whole frame as data. For a frame whose success is false, headOf also
 * searches for an error text, which WsRequestResult::fromReply later passes on. Failures without a
 * usable reply take their fixed text from failureText.
 */
#include "link/ws_message.h"

#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace kds {

// The message is stored as UTF-8, which text() relies on when it reads it back.
WsDecodeError::WsDecodeError(const QString &what)
    : std::runtime_error(what.toStdString())
{ }

namespace {

// ISO 8601 as the cashier's clock texts use it: a date, optionally followed by "T" or a blank and a
// time with optional seconds, fraction and zone.
bool isIsoDateTime(const QString &text)
{
    // Compiled once and kept. It checks the shape, not the calendar: "2024-05-01 12:30" and
    // "20240501T1230Z" both match.
    static const QRegularExpression re(
        uR"(^[+-]?\d{4,6}-?\d\d-?\d\d(?:[T ]\d\d(?::?\d\d(?::?\d\d(?:[.,]\d+)?)?)?(?: ?(?:Z|z|[+-]\d\d(?::?\d\d)?))?)?$)"_s);
    return re.match(text).hasMatch();
}

// The order is the priority within a map: content wins over msg, and so on.
constexpr std::array<std::string_view, 6> errorKeys = {"content", "msg", "message", "errorMessage", "error", "errMsg"};

} // namespace

// Searches depth first: everything under one key is tried before the next key. With errorKeys,
// {"msg": " ", "error": {"content": "Busy"}} skips the blank msg and yields "Busy". Arrays and
// numbers yield nothing.
std::optional<QString> pickMessageText(const Json &value, std::span<const std::string_view> mapKeys)
{
    if (value.is_string()) {
        const QString t = merrow::qs(value.get_ref<const std::string &>()).trimmed();
        if (!t.isEmpty())
            return t;
        return std::nullopt;
    }
    if (value.is_object()) {
        for (std::string_view key : mapKeys) {
            if (const Json *v = merrow::jsonFind(value, key))
                if (auto t = pickMessageText(*v, mapKeys))
                    return t;
        }
    }
    return std::nullopt;
}

// Reads data rather than isResponse, so it also works for a message from WsRequest::create, which
// leaves that flag false.
bool WsMessage::swapTypeIsReply() const
{
    const Json *v = merrow::jsonPresent(data, "swapType");
    return v && v->is_number_integer() && v->get<qint64>() == 1;
}

// These keys apply to the frame's top level only; inside a map errorKeys takes over, so a "data"
// nested in "data" is not followed.
std::optional<QString> WsMessage::pickErrorMessage(const Json &frame)
{
    static constexpr std::array<std::string_view, 5> keys = {"data", "msg", "message", "errorMessage", "error"};
    for (std::string_view key : keys) {
        if (const Json *v = merrow::jsonFind(frame, key))
            if (auto t = pickMessageText(*v, errorKeys))
                return t;
    }
    return std::nullopt;
}

WsMessage WsMessage::fromJson(const Json &frame)
{
    WsMessage m = headOf(frame);
    m.data = frame;
    return m;
}

WsMessage WsMessage::fromJson(Json &&frame)
{
    // Must come before the move, since it reads the frame. If it throws, the caller's frame is
    // still intact.
    WsMessage m = headOf(frame);
    m.data = std::move(frame);
    return m;
}

WsMessage WsMessage::headOf(const Json &frame)
{
    if (!frame.is_object())
        throw WsDecodeError(u"frame is not a JSON object"_s);
    WsMessage m;
    if (const Json *biz = merrow::jsonPresent(frame, "bizType"); biz && biz->is_string()) {
        const QString name = merrow::qs(biz->get_ref<const std::string &>());
        // An unknown or non-text bizType is not an error; the type stays system, the default.
        for (MessageType t : {MessageType::system, MessageType::product, MessageType::category, MessageType::order,
                              MessageType::inventory, MessageType::settings}) {
            if (kds::typeName(t) == name) {
                m.type = t;
                break;
            }
        }
    }
    if (const Json *ev = merrow::jsonPresent(frame, "EVENT")) {
        if (!ev->is_string())
            throw WsDecodeError(u"\"EVENT\" is not a text"_s);
        m.event = merrow::qs(ev->get_ref<const std::string &>());
    }
    if (const Json *id = merrow::jsonPresent(frame, "uniqueSwapId")) {
        if (!id->is_string())
            throw WsDecodeError(u"\"uniqueSwapId\" is not a text"_s);
        m.uniqueSwapId = merrow::qs(id->get_ref<const std::string &>());
    }
    // Only validated here; the value is not copied into a field and stays readable in data.
    if (const Json *ct = merrow::jsonPresent(frame, "createTime")) {
        if (!ct->is_string() || !isIsoDateTime(merrow::qs(ct->get_ref<const std::string &>())))
            throw WsDecodeError(u"\"createTime\" is not a date-time text"_s);
    }
    // Lenient, unlike the fields above: a swapType that is not an integer, or is neither 1 nor 2,
    // leaves both flags false.
    if (const Json *swap = merrow::jsonPresent(frame, "swapType"); swap && swap->is_number_integer()) {
        const qint64 s = swap->get<qint64>();
        m.isResponse = s == 1;
        m.isBroadcast = s == 2;
    }
    if (const Json *ok = merrow::jsonPresent(frame, "success")) {
        if (!ok->is_boolean())
            throw WsDecodeError(u"\"success\" is not a boolean"_s);
        m.isSuccess = ok->get<bool>();
    }
    // Must follow the reading of success. A frame without that field counts as successful and gets
    // no error text.
    if (!m.isSuccess)
        m.errorMessage = pickErrorMessage(frame);
    return m;
}

// The id is stored twice, as the request's own and in the message. The fixed order type makes
// fullAction() read "order." plus the business type.
WsRequest WsRequest::create(const QString &bizType, const Json &envelope, const QString &uniqueSwapId)
{
    WsRequest r;
    r.id = uniqueSwapId;
    r.message.type = MessageType::order;
    r.message.event = bizType;
    r.message.data = envelope;
    r.message.uniqueSwapId = uniqueSwapId;
    return r;
}

WsRequestResult WsRequestResult::fromReply(WsMessage reply)
{
    WsRequestResult r;
    if (!reply.isSuccess) {
        r.failure = WsFailure::response;
        // Taken before the reply is moved into the result below.
        r.errorText = reply.errorMessage.value_or(u"Unknown error"_s);
    }
    r.reply = std::move(reply);
    return r;
}

WsRequestResult WsRequestResult::failed(WsFailure failure)
{
    WsRequestResult r;
    r.failure = failure;
    r.errorText = failureText(failure);
    return r;
}

// Leaves reply unset; a caller that wants to keep the frame has to add it.
WsRequestResult WsRequestResult::refused(const QString &why)
{
    WsRequestResult r;
    r.failure = WsFailure::refused;
    r.errorText = failureText(WsFailure::refused) + u": "_s + why;
    return r;
}

QString failureText(WsFailure failure)
{
    // Without a default branch, compilers can warn when a new WsFailure value has no text. The
    // return after the switch covers values outside the enum.
    switch (failure) {
    case WsFailure::none:
        return QString();
    case WsFailure::notConnected:
        return u"Not connected to server"_s;
    case WsFailure::timeout:
        return u"Request timeout"_s;
    case WsFailure::connectionClosed:
        return u"Connection closed"_s;
    case WsFailure::response:
        return u"Unknown error"_s;
    case WsFailure::refused:
        return u"Reply refused"_s;
    }
    return QString();
}

} // namespace kds
