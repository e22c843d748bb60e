#pragma once

#include "link/ws_message.h"

namespace kds {

// Why a command got no answer from the cashier: the link, not the cashier, failed it (replyRefused: the reply came
// past a frame limit and was not read).
enum class KdsLinkFailure { timeout, notConnected, connectionClosed, replyRefused };

// A decoded reply or push of the cashier link, and the result of every command (a failure is a result
// with success false and a msg, never an exception).
struct KDS_APP_EXPORT KdsWsMessage
{
    QString bizType;
    qint64 swapType = 0; // 0 request, 1 reply, 2 push
    std::optional<Json> data; // the frame's "data" as it stands after inflation
    std::optional<QString> uniqueSwapId;
    std::optional<QString> msgType;
    std::optional<QString> deviceId;
    std::optional<QString> version;
    std::optional<QString> createTime;
    std::optional<QString> pushTime;
    bool success = true;
    std::optional<QString> msg;
    std::optional<QString> event; // "EVENT"
    // Set on a failure the display made because the link failed the command (msg keeps the transport's words).
    std::optional<KdsLinkFailure> linkFailure;

    // Reads a frame; throws WsDecodeError when "bizType" is not text, "swapType" not an integer or
    // "success" not a boolean. msg is the first text found in "msg", "message", "errorMessage", "content",
    // then "data" (maps searched under content, msg, message, errorMessage).
    static KdsWsMessage fromJson(const Json &frame);
    // The same, taking the frame's "data" over instead of copying it.
    static KdsWsMessage fromJson(Json &&frame);
    // The frame's keys in order, leaving out the absent ones (bizType, swapType and success always).
    Json toJson() const;
    // A failure made by the display itself.
    static KdsWsMessage failure(const QString &bizType, const QString &msg);

    // The payload: data's "content" when data is a map holding one, else data itself (null when none). A view
    // into the message, not a copy: a large payload is read where it stands.
    const Json &content() const;

    // Every field but data (it throws as fromJson does).
    static KdsWsMessage headOf(const Json &frame);

    bool operator==(const KdsWsMessage &) const = default;
};

// The brief form of a value for log lines: "(null)", a text as it is, else its JSON text; cut after
// 300 characters, followed by "…(共", the full length and "字)".
KDS_APP_EXPORT QString briefForm(const std::optional<Json> &value);

} // namespace kds

Q_DECLARE_METATYPE(kds::KdsWsMessage)
