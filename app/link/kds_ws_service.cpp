#include "link/kds_ws_service.h"

#include "core/log/log.h"
#include "link/streamed_push.h"
#include "link/ws_compression.h"

#include <coroutine>
#include <istream>
#include <streambuf>

using namespace Qt::StringLiterals;

namespace kds {

QString msgTypeOf(SysModelType mode)
{
    switch (mode) {
    case SysModelType::kds:
    case SysModelType::tv:
        return u"MobileKds"_s;
    case SysModelType::tn:
    case SysModelType::kqd:
        return u"MobileKqd"_s;
    case SysModelType::kdm:
        return u"MobileKdm"_s;
    case SysModelType::ksm:
        return u"MobileKsm"_s;
    }
    return u"MobileKds"_s;
}

KdsWsService::KdsWsService(WsApiService &api, merrow::Clock &clock, KdsWsContext context, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
    , m_ctx(std::move(context))
{
    QObject::connect(&m_api, &WsApiService::stateChanged, this, &KdsWsService::stateChanged);
    QObject::connect(&m_api, &WsApiService::errorOccurred, this, &KdsWsService::errorOccurred);
}

KdsWsService::~KdsWsService()
{
    *m_alive = false;
    m_api.transport().setPreprocessor({});
}

void KdsWsService::reportPushFailure(const QString &what)
{
    Q_EMIT errorOccurred(WsError{WsErrorCode::pushFailed, u"消息解析错误: "_s + what});
}

WsQuery KdsWsService::connectQuery() const
{
    const KdsConfig &config = m_ctx.config();
    const QString mode = toCode(config.sysModelType);
    return {{u"sysModel"_s, mode},
            {u"sysModelKey"_s, config.sysModelKey.isEmpty() ? mode : config.sysModelKey},
            {u"isMaster"_s, u"N"_s},
            {u"optSystem"_s, u"windows"_s},
            {u"storeId"_s, storeId}};
}

merrow::Task<void> KdsWsService::connect(QString ip, int port)
{
    m_api.initialize();
    WebSocketManager &ws = m_api.transport();
    if (!m_handlersRegistered) {
        // Once: connecting again (each login, each retry) must not hand a push over twice.
        m_handlersRegistered = true;
        const std::weak_ptr<bool> alive = m_alive;
        auto forward = [this, alive](WsMessage m) {
            if (alive.lock())
                handleBroadcastMessage(std::move(m));
        };
        ws.registerHandler(u"BROADCAST"_s, forward);
        // Reached only by a frame whose EVENT is "*".
        ws.registerHandler(u"order.*"_s, forward);
        ws.registerHandler(u"system.*"_s, forward);
    }
    ws.setPreprocessor([this]() { return frameStep(); });
    co_await m_api.connect(ip, port, connectQuery());
}

void KdsWsService::disconnect()
{
    m_api.disconnect();
}

bool KdsWsService::isConnected() const
{
    return m_api.isConnected();
}

std::optional<QString> KdsWsService::currentUrl() const
{
    return m_api.transport().url();
}

void KdsWsService::handleBroadcastMessage(WsMessage message)
{
    // Read where the frame was read.
    if (const auto *read = std::any_cast<std::shared_ptr<const CashierPush>>(&message.typed)) {
        Q_EMIT pushReceived(**read);
        return;
    }
    if (!message.data.is_object())
        return;
    // The frame is this handler's own: its data moves into the push instead of being copied.
    KdsWsMessage push = KdsWsMessage::fromJson(std::move(message.data));
    if (push.swapType == 2)
        Q_EMIT pushReceived(CashierPush::decode(std::move(push)));
}

namespace {

bool neverCompressed(const QString &bizType)
{
    return bizType == u"PRINTLOG"_s || bizType == u"LOGIN"_s || bizType == u"RELEASEMASTERDATA"_s;
}

Json textOrNull(const Json &map, std::string_view key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return nullptr;
    return merrow::jsonTextForm(*v);
}

Json contentObject(const Json &content)
{
    Json data = Json::object();
    data["content"] = content;
    return data;
}

} // namespace

Json KdsWsService::buildEnvelope(const QString &bizType, const Json &content)
{
    const KdsConfig &config = m_ctx.config();
    Json staff = nullptr;
    if (m_ctx.staff) {
        const Json s = m_ctx.staff();
        if (s.is_object())
            staff = Json{{"id", textOrNull(s, "id")},
                         {"staffCode", textOrNull(s, "staffCode")},
                         {"staffName", textOrNull(s, "staffName")}};
    }
    Json env = Json::object();
    env["bizType"] = bizType;
    env["data"] = contentObject(content);
    env["msgType"] = msgTypeOf(config.sysModelType);
    env["staff"] = staff;
    env["EVENT"] = bizType;
    env["swapType"] = 0;
    env["appSource"] = appSource;
    env["appVersion"] = m_ctx.appVersion;
    env["version"] = m_ctx.appVersion;
    env["deviceId"] = config.deviceId.isEmpty() ? u"web000000"_s : config.deviceId;
    env["device"] = Json{{"osName", config.deviceOsName},
                         {"osVersion", config.deviceOsVersion},
                         {"manufacturer", config.deviceManufacturer},
                         {"modelName", config.deviceModel},
                         {"deviceType", config.deviceTypeTag},
                         {"maxMemoryMb", config.deviceMaxMemoryMb},
                         {"cpuCores", config.deviceCpuCores}};
    const QString timeFormat = u"yyyy-MM-dd HH:mm:ss"_s;
    env["createTime"] = m_clock.now().toString(timeFormat);
    env["pushTime"] = m_clock.now().toString(timeFormat);
    // The send time in milliseconds, made unique: two commands within one millisecond must not share an
    // id, or the second would take the first one's place among the waiting requests.
    const qint64 id = qMax(m_clock.nowMs(), m_lastSwapId + 1);
    m_lastSwapId = id;
    env["uniqueSwapId"] = QString::number(id);
    return env;
}

merrow::Task<KdsWsMessage> KdsWsService::sendKdsMessage(QString bizType, Json content, qint64 timeoutMs)
{
    Exchange done = co_await exchange(std::move(bizType), std::move(content), timeoutMs, ReplyReader());
    co_return std::move(done.message);
}

merrow::Task<KdsWsService::Exchange> KdsWsService::exchange(QString bizType, Json content, qint64 timeoutMs,
                                                            ReplyReader reader)
{
    Json envelope = buildEnvelope(bizType, content);
    const std::optional<QString> version = m_ctx.pcDeviceVersion ? m_ctx.pcDeviceVersion() : std::nullopt;
    if (cashierCompresses(version) && !neverCompressed(bizType))
        envelope["data"] = gzipCompress(merrow::jsonDump(contentObject(content)));
    const QString id = envelope["uniqueSwapId"].get<QString>();
    const WsRequest request = WsRequest::create(bizType, envelope, id);
    m_inFlight.insert(id, std::move(reader));
    // The transport ends every request with a result; were it to throw instead, the overall limit ends it.
    merrow::OneShot<WsRequestResult> reply = merrow::shotOf(m_api.transport().sendRequest(request, timeoutMs),
                                                            merrow::logErrors(u"[KDS] 请求异常 "_s + bizType));
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<WsRequestResult> result = co_await merrow::waitFor(reply, m_clock, kOverallLimitMs);
    // A service that went meanwhile (only at the end of the process, the transport living on) never answers:
    // its callers are the services and screens that went with it, and resuming them would reach freed objects.
    if (alive.expired())
        co_await std::suspend_always{};
    m_inFlight.remove(id);
    co_return finish(bizType, std::move(result));
}

namespace {

// A reply's data read into its typed body where the frame was read, with the reply's envelope.
struct ReadReply
{
    KdsWsMessage envelope;
    std::any body;
};

} // namespace

KdsWsService::Exchange KdsWsService::finish(const QString &bizType, std::optional<WsRequestResult> result)
{
    auto failed = [&bizType](const QString &kind, const QString &text,
                             std::optional<KdsLinkFailure> link = std::nullopt) {
        KdsWsMessage message = KdsWsMessage::failure(bizType, u"连接异常("_s + kind + u"): "_s + text);
        message.linkFailure = link;
        return Exchange{std::move(message), {}};
    };
    if (!result)
        return failed(u"Timeout"_s, failureText(WsFailure::timeout), KdsLinkFailure::timeout);
    switch (result->failure) {
    case WsFailure::none:
    case WsFailure::response:
        // What the reading thread made of the reply is read once, here: it moves on to the caller, so a large data
        // is not copied on the UI thread.
        if (auto *read = std::any_cast<std::shared_ptr<ReadReply>>(&result->reply->typed))
            return Exchange{std::move((*read)->envelope), std::move((*read)->body)};
        try {
            KdsWsMessage message = KdsWsMessage::fromJson(std::move(result->reply->data));
            if (!message.success)
                Log::warning(
                    u"[KDS] 服务端返回业务失败 "_s + bizType,
                    Json{{"msg", message.msg.value_or(u"(服务端未下发 msg)"_s)}, {"data", briefForm(message.data)}});
            return Exchange{std::move(message), {}};
        } catch (const WsDecodeError &e) {
            return failed(u"ParseError"_s, e.text());
        }
    case WsFailure::notConnected:
        return failed(u"NotConnected"_s, result->errorText, KdsLinkFailure::notConnected);
    case WsFailure::timeout:
        return failed(u"Timeout"_s, result->errorText, KdsLinkFailure::timeout);
    case WsFailure::connectionClosed:
        return failed(u"ConnectionClosed"_s, result->errorText, KdsLinkFailure::connectionClosed);
    case WsFailure::refused:
        return failed(u"ReplyRefused"_s, result->errorText, KdsLinkFailure::replyRefused);
    }
    return failed(u"Unknown"_s, result->errorText);
}

namespace {

// A compressed "data"'s text: nothing when the frame carries none (or a kind the cashier never compresses).
std::optional<QString> compressedCashierPayload(const WsMessage &message)
{
    const Json *data = merrow::jsonFind(message.data, "data");
    if (!data || !data->is_string() || data->get_ref<const std::string &>().empty())
        return std::nullopt;
    const Json *ev = merrow::jsonFind(message.data, "EVENT");
    const QString event = ev && !ev->is_null() ? merrow::jsonTextForm(*ev) : QString();
    if (event == u"PRINTLOG"_s || event == u"ERROR"_s || event == u"LOGIN"_s || event == u"RELEASEMASTERDATA"_s)
        return std::nullopt;
    // Pushes of sales updates always carry their payload uncompressed.
    const Json *biz = merrow::jsonFind(message.data, "bizType");
    if (biz && !biz->is_null() && merrow::jsonTextForm(*biz) == u"PUSHSALESUPDATE"_s)
        return std::nullopt;
    QString text = merrow::qs(data->get_ref<const std::string &>());
    if (!CryptoUtils::isGzipData(text))
        return std::nullopt;
    return text;
}

// A compressed "data" weighed against the limits as it is inflated: the gzip bytes that inflate to it, to inflate
// again for reading; nothing when the frame carries none or it is no compressed text. It is refused as soon as its
// text passes a bound, not inflated on to the end. Its text is let go piece by piece, unless kept (for a reader that
// needs it whole).
std::optional<QByteArray> checkedCashierPayload(const WsMessage &message, const FrameLimits &limits,
                                                QByteArray *kept = nullptr)
{
    const std::optional<QString> text = compressedCashierPayload(message);
    if (!text)
        return std::nullopt;
    std::optional<FrameScan> scan;
    bool tooLarge = false;
    const auto begin = [&] {
        scan.emplace(limits);
        if (kept)
            kept->clear();
    };
    const auto piece = [&](std::string_view piece) {
        scan->feed(piece);
        if (scan->tooDeep())
            throw WsDecodeError(u"compressed data nests deeper than %1 levels"_s.arg(merrow::kJsonMaxDepth));
        if (const std::optional<QString> &why = scan->overLimits())
            throw WsFrameOverLimits(u"compressed data: "_s + *why);
        if (kept)
            kept->append(piece.data(), qsizetype(piece.size()));
    };
    std::optional<QByteArray> packed = inflateTextPieces(*text, limits.textBytes, begin, piece, &tooLarge);
    if (tooLarge)
        throw WsFrameOverLimits(u"compressed data inflates past %1 bytes"_s.arg(limits.textBytes));
    return packed;
}

// The inflated text parsed in place of the compressed one.
void placeInflated(WsMessage &message, const QByteArray &plain)
{
    if (std::optional<Json> parsed = merrow::jsonParse(std::string_view(plain.constData(), size_t(plain.size()))))
        message.data["data"] = std::move(*parsed);
}

// The reader of a reply read from its text, when the frame is one.
const CashierReplyReader *textReaderOf(const WsMessage &message, const QHash<QString, CashierReplyReader> &inFlight)
{
    const auto command = message.uniqueSwapId ? inFlight.constFind(*message.uniqueSwapId) : inFlight.cend();
    if (command == inFlight.cend() || !*command || !command->readText || !message.isSuccess)
        return nullptr;
    return &*command;
}

// A reply read by its reader from its data's text: its typed body, and the envelope read from the rest of the frame
// with the data's message texts, the parts the reader kept of the data.
void placeTextRead(WsMessage &message, CashierTextRead read)
{
    Json head = Json::object();
    for (auto it = message.data.begin(); it != message.data.end(); ++it)
        if (it.key() != "data")
            head[it.key()] = it.value();
    head["data"] = std::move(read.messageTexts);
    auto reply = std::make_shared<ReadReply>(ReadReply{KdsWsMessage::headOf(head), std::move(read.body)});
    message.data.erase("data");
    message.typed = std::move(reply);
}

// A compressed reply read by its reader from its text as it is inflated again; false when the text does not read
// that way.
bool readReplyText(WsMessage &message, const QByteArray &packed, const FrameLimits &limits,
                   const CashierReplyReader &reader)
{
    try {
        GunzipStream inflating(packed, limits.textBytes);
        GunzipBuffer buffer(inflating);
        std::istream text(&buffer);
        std::optional<CashierTextRead> read = reader.readText(text);
        if (!read)
            return false;
        placeTextRead(message, std::move(*read));
        return true;
    } catch (const std::exception &) {
        return false; // read again as a tree, which reports it as it always did
    }
}

// A text in memory read as a stream, without a copy.
class TextStreamBuffer : public std::streambuf
{
public:
    explicit TextStreamBuffer(std::string_view text)
    {
        char *begin = const_cast<char *>(text.data()); // only read: the get area never writes
        setg(begin, begin, begin + text.size());
    }
};

} // namespace

std::optional<WsMessage> readCashierFrameText(std::string_view utf8, const QHash<QString, CashierReplyReader> &inFlight,
                                              bool repliesFromText)
{
    try {
        // The correlation id is looked for only while a command is in flight: a push is read with no pass before.
        const std::optional<QString> id = inFlight.isEmpty() ? std::nullopt : topLevelText(utf8, "uniqueSwapId");
        const auto command = id ? inFlight.constFind(*id) : inFlight.cend();
        if (command == inFlight.cend())
            return readFrameWithPushText(utf8);
        if (!repliesFromText || !*command || !command->readText)
            return std::nullopt;
        const std::optional<TextSpan> data = topLevelValue(utf8, "data");
        if (!data)
            return std::nullopt;
        std::string rest;
        rest.reserve(utf8.size() - (data->end - data->begin) + 4);
        rest.append(utf8.substr(0, data->begin)).append("null").append(utf8.substr(data->end));
        std::optional<Json> head = merrow::jsonParse(rest);
        if (!head || !head->is_object())
            return std::nullopt;
        WsMessage message = WsMessage::fromJson(std::move(*head));
        if (!message.isSuccess || message.uniqueSwapId != id)
            return std::nullopt;
        TextStreamBuffer buffer(utf8.substr(data->begin, data->end - data->begin));
        std::istream text(&buffer);
        std::optional<CashierTextRead> read = command->readText(text);
        if (!read)
            return std::nullopt;
        placeTextRead(message, std::move(*read));
        return message;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void inflateCashierPayload(WsMessage &message, const FrameLimits &limits)
{
    QByteArray plain;
    if (checkedCashierPayload(message, limits, &plain))
        placeInflated(message, plain);
}

void readCashierPayload(WsMessage &message, bool compressed, const FrameLimits &limits,
                        const QHash<QString, CashierReplyReader> &inFlight)
{
    if (compressed) {
        const CashierReplyReader *reader = textReaderOf(message, inFlight);
        // Read from its text, the payload never stands whole nor as a tree: it is weighed against its reader's own
        // bounds, then inflated again for reading.
        const std::optional<QByteArray> packed =
            reader ? checkedCashierPayload(message, reader->textLimits) : std::nullopt;
        if (!packed || !readReplyText(message, *packed, reader->textLimits, *reader)) {
            // Parsed into a tree, it is weighed against the frame's bounds and kept from its inflation.
            QByteArray plain;
            if (checkedCashierPayload(message, limits, &plain))
                placeInflated(message, plain);
        }
    }
    readCashierFrame(message, inFlight);
}

void readCashierFrame(WsMessage &message, const QHash<QString, CashierReplyReader> &inFlight)
{
    if (message.typed.has_value())
        return; // read already, from its text
    const auto command = message.uniqueSwapId ? inFlight.constFind(*message.uniqueSwapId) : inFlight.cend();
    try {
        if (command != inFlight.cend()) {
            if (!*command && message.isSuccess) {
                // A command that reads no body still has its reply read here: a large one costs the UI thread
                // nothing then (its text, its data picked for a message).
                auto read = std::make_shared<ReadReply>(ReadReply{KdsWsMessage::fromJson(std::move(message.data)), {}});
                message.data = Json::object();
                message.typed = std::move(read);
                return;
            }
            const Json *data = merrow::jsonPresent(message.data, "data");
            if (!*command || !message.isSuccess || !data)
                return;
            auto read = std::make_shared<ReadReply>(ReadReply{KdsWsMessage::headOf(message.data), (*command)(*data)});
            message.data.erase("data");
            message.typed = std::move(read);
            return;
        }
        if (!message.isBroadcast)
            return;
        KdsWsMessage envelope = KdsWsMessage::headOf(message.data);
        if (envelope.swapType != 2)
            return;
        auto push = std::make_shared<const CashierPush>(
            CashierPush::decode(std::move(envelope), merrow::jsonPresent(message.data, "data")));
        message.data.erase("data");
        message.typed = std::move(push);
    } catch (const std::exception &) {
        // Read again where it is taken, which reports it as it always did.
    }
}

WebSocketManager::FrameStep KdsWsService::frameStep() const
{
    // What the step needs is captured now: it may run on the transport's reading thread.
    const bool compressed = cashierCompresses(m_ctx.pcDeviceVersion ? m_ctx.pcDeviceVersion() : std::nullopt);
    FrameLimits limits = m_api.transport().frameLimits();
    limits.textBytes = m_maxInflatedBytes;
    WebSocketManager::FrameStep step = [compressed, limits, inFlight = m_inFlight](WsMessage &message) {
        readCashierPayload(message, compressed, limits, inFlight);
    };
    // A compressed payload costs what it inflates to (up to the text bound), whatever the frame weighs.
    step.isLong = [compressed](const WsMessage &message) {
        return compressed && compressedCashierPayload(message).has_value();
    };
    // A large uncompressed reply of a load is read from its text: its tree would weigh several times the text. So is a
    // sales push, which the cashier never compresses: its order lists become records without a tree made and freed.
    step.readText = [compressed, inFlight = m_inFlight](std::string_view utf8) {
        return readCashierFrameText(utf8, inFlight, !compressed);
    };
    return step;
}

} // namespace kds
