#pragma once

#include "core/theme/app_settings.h"
#include "link/cashier_commands.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_message.h"
#include "link/streamed_load.h"
#include "link/ws_api_service.h"
#include "link/ws_compression.h"
#include "records/kds_config.h"
#include "records/kds_models.h"
#include "records/queue_models.h"
#include "records/sales_detail.h"
#include "records/salesh.h"

namespace kds {

// A reply's data read from its text: its typed body, and the data's parts the envelope reads its message text
// from (the data itself for a reply whose data is small).
struct CashierTextRead
{
    std::any body;
    Json messageTexts;
};

// Reads a successful reply's data into its typed body, where the frame is read.
struct CashierReplyReader
{
    std::function<std::any(const Json &data)> read;
    // The same from the data's JSON text (a compressed reply's, as it is inflated), without building its whole
    // tree; nothing when the text does not read that way. Optional: only the large replies have one.
    std::function<std::optional<CashierTextRead>(std::istream &utf8)> readText;
    // What a compressed reply read by readText may hold: its own bounds, as it never stands as a tree.
    FrameLimits textLimits = kStreamedLoadLimits;

    CashierReplyReader() = default;
    template <typename Read>
    requires std::is_invocable_r_v<std::any, Read, const Json &> CashierReplyReader(Read read)
        : read(std::move(read))
    { }
    std::any operator()(const Json &data) const { return read(data); }
    explicit operator bool() const { return bool(read); }
};

// The reader of a load's reply: decode on the parsed data; the sales load, the largest, also from its text.
template <typename T> CashierReplyReader cashierReplyReader(T (*decode)(const Json &data))
{
    CashierReplyReader reader = [decode](const Json &data) { return std::any(decode(data)); };
    if constexpr (std::is_same_v<T, SalesLoad>) {
        if (decode == &decodeSalesLoad)
            reader.readText = [](std::istream &utf8) -> std::optional<CashierTextRead> {
                std::optional<StreamedSalesLoad> read = decodeSalesLoadText(utf8);
                if (!read)
                    return std::nullopt;
                return CashierTextRead{std::any(std::move(read->load)), std::move(read->messageTexts)};
            };
    }
    return reader;
}

// What the cashier-link service reads from the rest of the application at every call. The holders
// (configuration, display state) are not built here; their owners hand in readers.
struct KdsWsContext
{
    // The current device configuration.
    std::function<const KdsConfig &()> config;
    // The logged-in staff member as a map with "id", "staffCode", "staffName"; null before a login.
    std::function<Json()> staff;
    // The cashier PC's version text from the login reply; nothing before a login.
    std::function<std::optional<QString>()> pcDeviceVersion;
    // The application's version text sent in every envelope.
    QString appVersion = readAppVersion();
};

// The application's one cashier-link service: connects with the device's query, wraps every command in
// the envelope (compressing its payload for cashiers that expect it), waits for the reply within the
// command's limit and 12 s overall, and publishes every push. It never throws to its callers: a failure
// comes back as a KdsWsMessage with success false and a msg. The link's state, its errors and its pushes
// are signals, so the engine, the connection state, voice, printing and badges can all listen.
class KDS_APP_EXPORT KdsWsService : public QObject, public CashierCommands
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultTimeoutMs = 8'000;
    static constexpr qint64 kOverallLimitMs = 12'000;
    static constexpr qint64 kPlayCallNoTimeoutMs = 5'000;
    static constexpr qint64 kScanBluetoothTimeoutMs = 15'000;
    static inline const QString storeId = QStringLiteral("11112345566");
    static inline const QString appSource = QStringLiteral("windows");

    KdsWsService(WsApiService &api, merrow::Clock &clock, KdsWsContext context, QObject *parent = nullptr);
    ~KdsWsService() override;

    // --- connection ---
    // Opens the link to ip:port with the device's query; completes when the first attempt has ended.
    [[nodiscard]] merrow::Task<void> connect(QString ip, int port) override;
    void disconnect() override;
    bool isConnected() const override;
    // The full address with its query, or nothing.
    std::optional<QString> currentUrl() const override;
    // The query sent on connect: sysModel, sysModelKey, isMaster, optSystem, storeId.
    WsQuery connectQuery() const;

    // A listener of pushReceived that could not take a push in reports it here: it reaches errorOccurred
    // as "消息解析错误: " and the text (code pushFailed); the link stays up. (Slots must not throw.)
    void reportPushFailure(const QString &what);

    // --- sending ---
    // Sends one command; always yields a result. timeoutMs is the transport's limit for this request.
    [[nodiscard]] merrow::Task<KdsWsMessage> sendKdsMessage(QString bizType, Json content,
                                                            qint64 timeoutMs = kDefaultTimeoutMs);
    // What the transport does to each frame it reads, made when the frame arrives: inflates a compressed "data"
    // (refusing one past the frame limits), and reads a push, or the reply of a load, into its typed body.
    WebSocketManager::FrameStep frameStep() const;
    // The envelope of a command (advances the correlation id).
    Json buildEnvelope(const QString &bizType, const Json &content);

    // --- commands ---
    // The loads, each reply read into its typed body.
    [[nodiscard]] merrow::Task<CashierReply<StoreData>> loadData();
    [[nodiscard]] merrow::Task<CashierReply<SalesLoad>> loadSalesData();
    [[nodiscard]] merrow::Task<CashierReply<SalesLoad>> loadSalesDataFull();
    [[nodiscard]] merrow::Task<CashierReply<QueueBoard>> loadQueueData();
    [[nodiscard]] merrow::Task<CashierReply<PickupLoad>> loadKqdSalesData();
    // LOGIN with the staff member's code and password, this device's time (ms since the epoch), its working
    // mode and the application's version. A reply whose data is null carries no body, like one without data.
    [[nodiscard]] merrow::Task<CashierReply<LoginReply>> login(QString staffCode, QString password, qint64 loginNowTime,
                                                               SysModelType mode, QString version) override;
    // printer: the out printer's map, left out when nothing; callInfo left out when nothing.
    [[nodiscard]] merrow::Task<KdsWsMessage> crossoutItem(std::optional<CallInfo> callInfo, QList<SalesDetail> details,
                                                          QString title, int printType = 3,
                                                          std::optional<Json> printer = std::nullopt);
    [[nodiscard]] merrow::Task<KdsWsMessage> completePickup(Json callInfo);
    [[nodiscard]] merrow::Task<KdsWsMessage> resumeCrossItem(QList<SalesDetail> details, int optProcess);
    [[nodiscard]] merrow::Task<KdsWsMessage> retreatFood(SalesDetail detail, QString reason, QString staffCode,
                                                         double qty);
    [[nodiscard]] merrow::Task<KdsWsMessage> cancelTable(QString salesId);
    [[nodiscard]] merrow::Task<KdsWsMessage> playCallNo(QString callNo,
                                                        std::optional<SalesDetail> detail = std::nullopt,
                                                        bool isOut = false,
                                                        std::optional<Salesh> salesh = std::nullopt);
    // The screens' requests (CashierCommands).
    [[nodiscard]] merrow::Task<CashierReply<SoldoutRows>> loadSoldOut() override;
    [[nodiscard]] merrow::Task<KdsWsMessage> saveSoldOut(QList<SoldoutItem> entries) override;
    [[nodiscard]] merrow::Task<KdsWsMessage> deleteSoldOut(QList<SoldoutItem> entries) override;
    [[nodiscard]] merrow::Task<CashierReply<SoldoutRows>> searchSoldOut(QString key) override;
    [[nodiscard]] merrow::Task<KdsWsMessage> saveSoldOutRecovery(bool nextDay) override;
    [[nodiscard]] merrow::Task<KdsWsMessage> takeNumber(QString persons, QString phone) override;
    [[nodiscard]] merrow::Task<KdsWsMessage> addCashierPrinter(CashierPrinter printer) override;
    [[nodiscard]] merrow::Task<KdsWsMessage> updateCashierPrinter(CashierPrinter printer) override;
    [[nodiscard]] merrow::Task<CashierReply<BluetoothScan>> scanBluetooth() override;
    [[nodiscard]] merrow::Task<KdsWsMessage> kdsItemSet(KdsDevice device, QList<KdsItemSetting> items) override;

    WsApiService &api() const { return m_api; }
    // Largest payload inflated from a compressed frame; tests lower it.
    void setMaxInflatedBytes(qint64 bytes) { m_maxInflatedBytes = bytes; }

Q_SIGNALS:
    // connected, disconnected or reconnecting, as the transport reports them.
    void stateChanged(kds::WsConnectionState state);
    // Handshake failures, timeouts, unreadable frames, a push a listener could not take, and the end of
    // the transport's retries (code retriesExhausted).
    void errorOccurred(const kds::WsError &error);
    // Every push (swapType 2) once, already inflated where that applies, read into its typed body.
    void pushReceived(const kds::CashierPush &push);

private:
    using ReplyReader = CashierReplyReader;
    // A command's result, and the body the link read from its reply when the command asked for one.
    struct Exchange
    {
        KdsWsMessage message;
        std::any body;
    };

    void handleBroadcastMessage(WsMessage message);
    [[nodiscard]] merrow::Task<Exchange> exchange(QString bizType, Json content, qint64 timeoutMs, ReplyReader reader);
    // A command whose reply is read into its typed body by decode, waiting up to timeoutMs.
    template <typename T>
    [[nodiscard]] merrow::Task<CashierReply<T>> load(QString bizType, Json content, T (*decode)(const Json &data),
                                                     qint64 timeoutMs = kDefaultTimeoutMs);
    static Exchange finish(const QString &bizType, std::optional<WsRequestResult> result);

    WsApiService &m_api;
    merrow::Clock &m_clock;
    KdsWsContext m_ctx;
    bool m_handlersRegistered = false;
    qint64 m_lastSwapId = 0;
    qint64 m_maxInflatedBytes = kMaxInflatedPayloadBytes;
    // The commands waiting for their reply, by correlation id, with the reader of the reply's data (none for
    // a command whose reply is not read into a body).
    QHash<QString, ReplyReader> m_inFlight;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The envelope's msgType of a device mode.
KDS_APP_EXPORT QString msgTypeOf(SysModelType mode);

// The cashier link's reading of a frame where it is read (KdsWsService::frameStep), in two steps. First a
// compressed "data" is inflated in place (not for the kinds the cashier never compresses); one that would
// pass the limits is refused (WsFrameOverLimits), one that is no compressed JSON stays as it came.
KDS_APP_EXPORT void inflateCashierPayload(WsMessage &message, const FrameLimits &limits);
// Then a push, or the reply of a command in flight (by correlation id) that reads its reply, is read into its
// typed body (WsMessage::typed), and the data read is left out of the frame so that it is not held twice. A
// frame whose envelope or data does not read stays as it came, for those who take it to refuse as before.
KDS_APP_EXPORT void readCashierFrame(WsMessage &message, const QHash<QString, CashierReplyReader> &inFlight);
// Both steps, as the frame step runs them: a compressed reply whose reader reads text is read straight from the
// inflated text, never parsed into a tree; anything else is inflated in place and read as above.
KDS_APP_EXPORT void readCashierPayload(WsMessage &message, bool compressed, const FrameLimits &limits,
                                       const QHash<QString, CashierReplyReader> &inFlight);
// Before either, for a frame within the frame limits: the reply of a command in flight whose reader reads text is
// read from the frame's text when the link sends uncompressed, the rest of the frame parsed apart, its data never a
// tree; a frame that answers no command in flight is read with a sales push's order lists straight into their
// records (readFrameWithPushText). Nothing when the frame does not read that way: it is then parsed and read as above.
KDS_APP_EXPORT std::optional<WsMessage> readCashierFrameText(std::string_view utf8,
                                                             const QHash<QString, CashierReplyReader> &inFlight,
                                                             bool repliesFromText = true);

} // namespace kds
