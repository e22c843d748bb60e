#pragma once

#include "link/ws_types.h"
#include "merrow/utils/json.h"

#include <any>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace kds {

// A frame that breaks the transport's reading rules (wrong kinds of EVENT, uniqueSwapId, success or
// createTime, or not a JSON object).
class KDS_APP_EXPORT WsDecodeError : public std::runtime_error
{
public:
    explicit WsDecodeError(const QString &what);
    QString text() const { return QString::fromUtf8(what()); }
};

// A frame, or a payload it carries, past one of the frame limits.
class KDS_APP_EXPORT WsFrameOverLimits : public WsDecodeError
{
public:
    using WsDecodeError::WsDecodeError;
};

// The picking rule of message texts: a text is taken trimmed when not empty; a map is searched under the
// given keys in order, to any depth; anything else yields nothing.
KDS_APP_EXPORT std::optional<QString> pickMessageText(const Json &value, std::span<const std::string_view> mapKeys);

// One frame as the transport sees it.
struct KDS_APP_EXPORT WsMessage
{
    MessageType type = MessageType::system;
    QString event; // "EVENT", "" when absent
    std::optional<QString> uniqueSwapId; // the correlation id
    Json data = Json::object(); // the whole frame (for a request, the whole envelope)
    bool isResponse = false; // "swapType" 1
    bool isBroadcast = false; // "swapType" 2 (a push)
    bool isSuccess = true; // "success", true when absent
    std::optional<QString> errorMessage; // only for frames whose "success" is false
    // What the preprocessor read the frame's data into (a typed push or reply) where the frame was read, when it
    // did; the data it read is then left out of data.
    std::any typed;

    QString typeName() const { return kds::typeName(type); }
    // typeName, "." and event, e.g. "system.PUSHSALESUPDATE".
    QString fullAction() const { return typeName() + u'.' + event; }
    const Json &toJson() const { return data; }
    // Whether the frame's "swapType" is the integer 1.
    bool swapTypeIsReply() const;

    // Reads a decoded frame; throws WsDecodeError when it breaks a reading rule.
    static WsMessage fromJson(const Json &frame);
    // The same, keeping the frame itself instead of a copy.
    static WsMessage fromJson(Json &&frame);
    // The error text of a failed frame: the first non-empty text found in "data", "msg", "message",
    // "errorMessage", "error" (maps searched under content, msg, message, errorMessage, error, errMsg).
    static std::optional<QString> pickErrorMessage(const Json &frame);

private:
    // Every field but data.
    static WsMessage headOf(const Json &frame);
};

// An outgoing request: its id (the envelope's uniqueSwapId) and message.
struct KDS_APP_EXPORT WsRequest
{
    QString id;
    WsMessage message;

    // A message of type order whose event is the business type and whose data is the envelope.
    static WsRequest create(const QString &bizType, const Json &envelope, const QString &uniqueSwapId);
};

// Why a request ended without a successful reply.
enum class WsFailure {
    none,
    notConnected, // "Not connected to server"
    timeout, // "Request timeout"
    connectionClosed, // "Connection closed"
    response, // the reply's success was false
    refused, // the reply was past a frame limit and was not read ("Reply refused: " and why)
};

// The end of one request: the reply, or a failure (a refused reply keeps the reply frame).
struct KDS_APP_EXPORT WsRequestResult
{
    WsFailure failure = WsFailure::none;
    QString errorText;
    std::optional<WsMessage> reply;

    bool ok() const { return failure == WsFailure::none; }
    // A success for a reply whose success is true, else a response failure carrying it; the text of a
    // response failure is the reply's error message, or "Unknown error".
    static WsRequestResult fromReply(WsMessage reply);
    static WsRequestResult failed(WsFailure failure);
    // A reply refused for a frame limit, with the refusal's own text.
    static WsRequestResult refused(const QString &why);
};

KDS_APP_EXPORT QString failureText(WsFailure failure);

} // namespace kds
