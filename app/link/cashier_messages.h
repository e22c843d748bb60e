#pragma once

#include "link/kds_ws_message.h"
#include "records/kdm_menu_item.h"
#include "records/kds_models.h"
#include "records/queue_models.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"
#include "records/staff.h"
#include "records/store_master.h"

#include <QStringList>
#include <any>
#include <stdexcept>
#include <string>

// The cashier's pushes and replies read into typed messages, once, where they arrive. Above the link no
// one reads the cashier's JSON: the push handler, the order engine and the customer boards take these.
namespace kds {

// A part of a cashier message that could not be read (a list that is not a list, a row that is not a map,
// a field of the wrong kind). Its text is the reader's own.
class KDS_APP_EXPORT CashierDecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A part of a message as the link read it: its value, or why it could not be read. The error is raised
// only where the part is used, so an unreadable part fails the step that needs it, at the point where it
// always failed (after the steps before it, which still take effect), and nothing earlier.
template <typename T> class Decoded
{
public:
    Decoded() = default;
    Decoded(T value)
        : m_value(std::move(value))
    { }
    // The value read, or the reader's failure.
    template <typename Read> static Decoded read(Read &&reader)
    {
        try {
            return Decoded(reader());
        } catch (const std::exception &e) {
            return failed(e.what());
        }
    }
    static Decoded failed(std::string why)
    {
        Decoded d;
        d.m_error = std::move(why);
        return d;
    }

    bool ok() const { return !m_error; }
    const std::optional<std::string> &error() const { return m_error; }
    // The value; throws CashierDecodeError with the reader's text when the part could not be read.
    const T &get() const
    {
        if (m_error)
            throw CashierDecodeError(*m_error);
        return m_value;
    }

    bool operator==(const Decoded &) const = default;

private:
    T m_value{};
    std::optional<std::string> m_error;
};

// A table of a message: nothing when its key is absent or null.
template <typename T> using DecodedRows = std::optional<Decoded<QList<T>>>;

// The order lists of a sales update, as sent (the merge labels its own copies of the lines).
struct SalesLists
{
    QList<Shared<SalesTable>> tables; // "pos_salesTable", else "optSalesTable" when the first is empty
    QList<Shared<Salesh>> heads; // "pos_salesh"
    QList<KdsLine> lines; // "pos_salesdetail"
    bool operator==(const SalesLists &) const = default;
};

// The take-a-number queues and their tickets. Entries that are not maps are left out; a key that is not
// a list gives none.
struct QueueBoard
{
    QList<QueueOrder> queues; // "pos_queueOrder"
    QList<QueueDetail> tickets; // "pos_queueOrderDetail", deleted ones included
    bool operator==(const QueueBoard &) const = default;
};

// A PUSHSALESUPDATE: the order lists the engine merges, the menus, and the pickup board's parts that the
// cashier sends to pickup boards (MobileKqd).
struct SalesUpdate
{
    // Fails when a list is not a list or holds an entry that is not a map or does not read; nothing of
    // the push is then merged.
    Decoded<SalesLists> sales;
    // The lengths of the three lists as sent, 0 for a key that is not a list (the push's log line).
    qsizetype sentHeads = 0;
    qsizetype sentLines = 0;
    qsizetype sentTables = 0;
    // "pos_digital_menu" when a list: the menus that are on and not deleted; fails for an entry that is
    // not a map.
    std::optional<Decoded<QList<KdmMenuItem>>> menus;
    // "pos_salesH" when a list: the pickup heads (entries that are not maps left out).
    std::optional<Decoded<QList<Salesh>>> pickupHeads;
    // "pos_queueOrder" when a list, with the tickets of "pos_queueOrderDetail".
    std::optional<QueueBoard> queues;
    // "callInfo" when a map.
    std::optional<QueueCall> call;

    bool operator==(const SalesUpdate &) const = default;
};

// A settings push (UPDATESYSSETTING, UPDATEQUEUESETTING): the configuration entries it sends, key to
// value. They stay a map because the push hands them to the configuration as they came, which reads each
// key by its own rule; nothing when the push sends no map.
struct SettingsPush
{
    std::optional<Json> entries;
    bool operator==(const SettingsPush &) const = default;
};

// A number call of the queue (UPDATEQUEUECALLNO), with what the handler's diagnostic lines tell of it.
struct QueueCallPush
{
    enum class Source { none, firstOfList, map };

    QStringList contentKeys; // the keys of the push's content
    QString detailKind; // "pos_queueOrderDetail": "Null", "List", "Map" or the value's JSON type name
    bool detailEmpty = false; // a list without entries
    Source source = Source::none;
    // The first ticket of the list (named after the first queue of "pos_queueOrder" when there is one),
    // or the ticket sent as a map.
    std::optional<QueueCall> call;

    bool operator==(const QueueCallPush &) const = default;
};

// A push of the cashier PC: its envelope and the body its business type carries.
struct KDS_APP_EXPORT CashierPush
{
    KdsWsMessage envelope; // without its data, which the body holds read
    bool hadData = false; // whether the frame carried a data
    std::optional<SalesUpdate> sales; // PUSHSALESUPDATE
    std::optional<SettingsPush> settings; // UPDATESYSSETTING, UPDATEQUEUESETTING
    std::optional<QueueCallPush> queueCall; // UPDATEQUEUECALLNO

    // Reads a push; never throws (an unreadable part fails where it is used).
    static CashierPush decode(KdsWsMessage message);
    // The same for a push's envelope read without its data, and the data (nullptr when the frame has none).
    static CashierPush decode(KdsWsMessage envelope, const Json *data);
    bool operator==(const CashierPush &) const = default;
};

// The sales load (LOADDATA of the sales): its lists and what its log lines tell of the reply.
struct SalesLoad
{
    QStringList dataKeys; // the keys of the reply's data (none when it is not a map)
    QStringList contentKeys; // the keys of the lists' map: data's "content" when a map, else data
    // The lengths of the lists as sent, -1 for a key that is absent or not a list.
    qsizetype sentHeads = -1;
    qsizetype sentTables = -1;
    qsizetype sentLines = -1;
    qsizetype sentStaff = -1;
    DecodedRows<Shared<SalesTable>> tables; // "pos_salesTable"
    DecodedRows<KdsLine> lines; // "pos_salesdetail"
    DecodedRows<Shared<Salesh>> heads; // "pos_salesh"
    DecodedRows<StorePrinter> printers; // "pos_printer"
    bool operator==(const SalesLoad &) const = default;
};

// The store's master lists, as the loads carry them.
struct StoreMasterLists
{
    DecodedRows<Category> categories; // "pos_category"
    DecodedRows<ItemSpu> spus; // "pos_item_spu"
    DecodedRows<ItemSku> skus; // "pos_item_sku"
    DecodedRows<StoreTable> tables; // "pos_store_table"
    DecodedRows<StoreArea> areas; // "pos_store_area"
    bool operator==(const StoreMasterLists &) const = default;
};

// The store's base data after a login (LOADDATA "*"), read from data's "content".
struct StoreData
{
    QString keySummary; // formatDataKeys of the content
    StoreMasterLists master;
    DecodedRows<Shared<SalesTable>> salesTables; // "pos_salestable"
    DecodedRows<KdsDeviceItem> deviceItems; // "pos_kdsDeviceItems"
    std::optional<QList<KdmMenuItem>> menus; // "pos_digital_menu" when a list (entries not maps left out)
    bool operator==(const StoreData &) const = default;
};

// The pickup board's load: its lists at the top of the data or under "content".
struct PickupLoad
{
    DecodedRows<Salesh> heads; // "pos_salesh"
    DecodedRows<KdsLine> lines; // "pos_salesdetail"
    DecodedRows<KdmMenuItem> menus; // "pos_digital_menu": the menus that are on and not deleted
    StoreMasterLists master;
    DecodedRows<Salesh> queueHeads; // "pos_queueOrder"
    bool operator==(const PickupLoad &) const = default;
};

// The pickup board's captions named by a login reply's "adsSetting" entries (paramKey kdsQueueQueuing,
// kdsQueueMaking, kdsQueueCalling, kdsQueueNotityContent with its paramValue); nothing for those not sent.
struct PickupCaptions
{
    std::optional<QString> queuing;
    std::optional<QString> making;
    std::optional<QString> calling;
    std::optional<QString> notice;
    bool operator==(const PickupCaptions &) const = default;
};

// A login reply's "storeParam". Its captions fail when "adsSetting" is not a list or an entry's paramKey or
// paramValue is not a text; entries that are not maps, or lack one of the two, are left out (a later
// entry of the same key wins).
struct LoginStoreParams
{
    Decoded<PickupCaptions> captions;
    bool operator==(const LoginStoreParams &) const = default;
};

// The cashier's reply to LOGIN, read from data's "content" (a content that is not a map reads as {}). The
// parts that can fail do so with the "FormatException: " texts the login shows in its log line; the
// login applies them in this order, so a failure leaves what came before it stored.
struct LoginReply
{
    std::optional<QString> version; // "version" in its text form
    Decoded<std::optional<qint64>> differenceTime; // "differenceTime", truncated; fails when not a number
    Staff staff; // "staff" as sent; an empty one when it is not a map
    std::optional<Staff> cashier; // "cashier" when a map
    // "store" when present, read once; anything but a map reads as an empty store.
    std::optional<StoreInfo> store;
    DecodedRows<StorePrinter> printers; // "pos_printer"; fails when not a list of maps
    std::optional<Decoded<LoginStoreParams>> storeParams; // "storeParam"; fails when not a map
    bool operator==(const LoginReply &) const = default;
};

// A reply with its data read into a typed body.
template <typename T> struct CashierReply
{
    KdsWsMessage envelope; // success, msg, ...; without its data
    std::optional<T> body; // the data read, when the reply succeeded and carried data

    // Reads the data of a successful reply with decode; never throws.
    static CashierReply of(KdsWsMessage message, T (*decode)(const Json &data))
    {
        CashierReply reply;
        std::optional<Json> data = std::exchange(message.data, std::nullopt);
        if (message.success && data)
            reply.body = decode(*data);
        reply.envelope = std::move(message);
        return reply;
    }
    // The same, taking the body the link read where the frame was read (off the UI thread for a large reply),
    // when it read one.
    static CashierReply of(KdsWsMessage message, std::any body, T (*decode)(const Json &data))
    {
        T *read = std::any_cast<T>(&body);
        if (!read)
            return of(std::move(message), decode);
        CashierReply reply;
        message.data.reset();
        if (message.success)
            reply.body = std::move(*read);
        reply.envelope = std::move(message);
        return reply;
    }
};

// A goods item of the sold-out list as the cashier sends and takes it: a goods search result, a sold-out row,
// an entry saved or taken off the list.
struct KDS_APP_EXPORT SoldoutItem
{
    QString spuId;
    QString itemName;
    QString cateId;
    QString cateName;
    int soldoutStatus = 0; // 2: sold out already
    int currentNum = 0;

    bool operator==(const SoldoutItem &) const = default;
};

// The rows of a sold-out reply (LOADSELECTOUT, SEARCHSELECTOUT): its data when that is a list, else the list
// under data's "content"; entries that are not maps are left out. Each field is read as its text, the two
// numbers as whole numbers (0 when they are none).
struct SoldoutRows
{
    std::optional<QList<SoldoutItem>> items; // nothing when the reply holds no list
    bool operator==(const SoldoutRows &) const = default;
};

// A whole number read as a number: 3, "3" and 3.0 are 3; anything else (fractions, letters, blanks) is none.
KDS_APP_EXPORT std::optional<qint64> soldoutWholeNumber(const QString &text);

// One of the cashier PC's own printers as its add and edit forms send it (ADDPRINTER, UPDATEPRINTER): a network
// (Wi-Fi) printer by address and port, or a Bluetooth one by MAC address.
struct KDS_APP_EXPORT CashierPrinter
{
    enum class Kind { wifi, bluetooth };

    Kind kind = Kind::wifi;
    // The cashier's id of a printer being edited, kept as it came: the cashier matches it as it sent it.
    std::optional<Json> id;
    QString name;
    QString ip; // Wi-Fi
    int port = 9100; // Wi-Fi
    QString deviceId; // Wi-Fi
    QString mac; // Bluetooth

    // A printer handed to a form as a map: the text of each field ("mac", else "address"), the port as a whole
    // number (9100 when it has none), its "id" when not null.
    static CashierPrinter fromMap(Kind kind, const Json &map);
    // What is sent: "name", then "ip", "port", "deviceId" and "type" "wifi", or "mac" and "type" "bluetooth";
    // then "id" when there is one.
    Json toMap() const;
    // An id the cashier can update by: any for a Wi-Fi printer, a text for a Bluetooth one.
    bool hasUsableId() const;

    bool operator==(const CashierPrinter &) const = default;
};

// A device a Bluetooth scan of the cashier PC found.
struct BluetoothDevice
{
    QString name; // "" when it has none
    QString address; // its "mac" when sent and not null, else its "address"
    bool operator==(const BluetoothDevice &) const = default;
};

// The reply of SCANBLUETOOTH: the devices of its data (the data as a list, else a map's "devices", else its
// "list", when that is a list); entries that are not maps are left out.
struct BluetoothScan
{
    QList<BluetoothDevice> devices;
    bool operator==(const BluetoothScan &) const = default;
};

// A dish of this display's dish settings as KDSITEMSET sends it: the cashier's dish with every key it gave
// (numbers and texts as they came), whether this display shows it and its timeout in whole minutes.
struct KDS_APP_EXPORT KdsItemSetting
{
    ItemSku sku;
    bool shown = true;
    qint64 minutes = 15;

    // What is sent: the dish's map with "isShow", "timeout" and "outTime" set over it.
    Json toMap() const;
    // The dish setting this display keeps once the cashier has taken it (read back from what was sent).
    KdsDeviceItem deviceItem() const;
    bool operator==(const KdsItemSetting &) const = default;
};

// What a failed reply tells of why: the reason inside its data (a text, or the first reason under content,
// msg, message, errorMessage, error or errMsg of a map, to any depth) and the data's brief form for the log.
struct CashierRefusal
{
    std::optional<QString> dataReason;
    QString dataBrief;
    bool operator==(const CashierRefusal &) const = default;
};
KDS_APP_EXPORT CashierRefusal refusalOf(const KdsWsMessage &reply);
// The reason a value of a reply's data holds, as refusalOf finds it; blank texts are none.
KDS_APP_EXPORT std::optional<QString> reasonIn(const Json &value);

// The readers, one per message. A data that is not a map reads as an empty one.
KDS_APP_EXPORT SalesUpdate decodeSalesUpdate(const Json &content);
KDS_APP_EXPORT SalesLoad decodeSalesLoad(const Json &data);
KDS_APP_EXPORT StoreData decodeStoreData(const Json &data);
KDS_APP_EXPORT PickupLoad decodePickupLoad(const Json &data);
// The queues of a queue load: data's "content" when a map, else data.
KDS_APP_EXPORT QueueBoard decodeQueueBoard(const Json &data);
KDS_APP_EXPORT LoginReply decodeLoginReply(const Json &data);
KDS_APP_EXPORT SoldoutRows decodeSoldoutRows(const Json &data);
KDS_APP_EXPORT BluetoothScan decodeBluetoothScan(const Json &data);

// The dish lines a write's reply returns ("pos_salesdetail", else "salesDetail" as a list or a single map,
// under data's "content" when a map, else in data; or data itself when a list). Throws
// CashierDecodeError for an entry that is not a map, TypeError for one that does not read.
KDS_APP_EXPORT QList<SalesDetail> returnedLinesOf(const KdsWsMessage &reply);

// A map's keys for a log line: "key:N条" for a list, the JSON text of a map (storeParam's own keys one
// level down), "key:null", else the value's text; joined by ", ".
KDS_APP_EXPORT QString formatDataKeys(const Json &map, bool expandStoreParam = true);

} // namespace kds

Q_DECLARE_METATYPE(kds::CashierPush)
