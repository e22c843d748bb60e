/*
 * Turns the cashier's JSON into typed values and writes printers and dish settings back as JSON. A
 * decode function first settles which map holds the tables, the message's data or its "content",
 * and then reads them by key through the helpers of the unnamed namespace. Those helpers pass
 * references into the caller's JSON, which must stay alive and unchanged while it is read. Much of
 * the reading is handed to Decoded::read as separate callables, one per table or part, and a list
 * of the wrong kind raises CashierDecodeError inside them. How strict a reader is differs by
 * message: some drop a bad row, others refuse the whole list.
 */
#include "link/cashier_messages.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// A static object lets the readers below return a reference for "nothing sent"; a local one would
// be gone when they return.
const Json &wireEmptyMap()
{
    static const Json map = Json::object();
    return map;
}

const Json &wireEmptyList()
{
    static const Json list = Json::array();
    return list;
}

// A push's content: data's "content" when that is a map, else data (a map).
const Json &wirePushContent(const Json &data)
{
    // The result points into data and is no copy, so it is valid just as long as data is.
    const Json *content = merrow::jsonFind(data, "content");
    return content && content->is_object() ? *content : data;
}

// A load's lists: data's "content" when that is a map, else data itself (a data that is not a map: {}).
const Json &wireContentOrData(const Json &data)
{
    if (!data.is_object())
        return wireEmptyMap();
    const Json *content = merrow::jsonFind(data, "content");
    return content && content->is_object() ? *content : data;
}

QStringList wireKeys(const Json &map)
{
    // Anything but a map has no keys and gives an empty list.
    QStringList keys;
    if (map.is_object())
        for (auto it = map.begin(); it != map.end(); ++it)
            keys.append(merrow::qs(it.key()));
    return keys;
}

// The length of a list under key; `otherwise` when absent or not a list.
qsizetype wireListLength(const Json &map, const char *key, qsizetype otherwise)
{
    // Pushes pass 0 as the fallback and loads pass -1, so that a load's count tells a list that
    // was not sent (-1) from one sent empty (0).
    const Json *v = merrow::jsonFind(map, key);
    return v && v->is_array() ? qsizetype(v->size()) : otherwise;
}

bool wireHas(const Json &map, const char *key)
{
    // A key holding null counts as not sent; an empty list or an empty string counts as sent.
    const Json *v = merrow::jsonFind(map, key);
    return v && !v->is_null();
}

// The rows of a present table of a load; it must be a list of maps.
const Json &wireTableRows(const Json &map, const char *key)
{
    // The pointer is dereferenced unchecked: callers test wireHas for the same key first.
    const Json &rows = *merrow::jsonFind(map, key);
    if (!rows.is_array())
        throw CashierDecodeError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)).toStdString());
    // The rows are checked before the first one is read, so a stray value at the end refuses the
    // table before any record is built.
    for (const Json &row : rows)
        if (!row.is_object())
            throw CashierDecodeError(
                QStringLiteral("\"%1\" holds a row that is not a map").arg(QLatin1String(key)).toStdString());
    return rows;
}

// A table of a load, every row read with read; nothing when the key is absent or null.
template <typename T, typename Read> DecodedRows<T> wireRows(const Json &map, const char *key, Read read)
{
    // Nothing here means the table was not sent, which callers can tell from a table sent with no
    // rows: that one gives a decoded empty list.
    if (!wireHas(map, key))
        return std::nullopt;
    return Decoded<QList<T>>::read([&] {
        const Json &rows = wireTableRows(map, key);
        QList<T> out;
        out.reserve(qsizetype(rows.size()));
        // An exception from one row leaves the loop and ends the whole table; no partly filled
        // list comes out.
        for (const Json &row : rows)
            out.append(read(row));
        return out;
    });
}

template <typename T> DecodedRows<T> wireRecords(const Json &map, const char *key)
{
    return wireRows<T>(map, key, [](const Json &row) { return T::fromMap(row); });
}

template <typename T> DecodedRows<Shared<T>> wireSharedRecords(const Json &map, const char *key)
{
    return wireRows<Shared<T>>(map, key, [](const Json &row) { return Shared<T>(T::fromMap(row)); });
}

bool wireNumberEquals(const Json *v, double n)
{
    // The comparison is made as double, so 1 and 1.0 are equal. The text "1" and the value true
    // are not numbers and match nothing.
    return v && v->is_number() && v->get<double>() == n;
}

// The menus of "pos_digital_menu" rows that are on (status not the number 0) and not deleted (isDelete
// not the number 1); rows that are not maps are left out.
QList<KdmMenuItem> wireMenus(const Json &rows)
{
    QList<KdmMenuItem> menus;
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        // A menu is dropped on an explicit number alone. A row without either key is kept, and so
        // is one whose status is the text "0".
        if (wireNumberEquals(merrow::jsonFind(row, "status"), 0)
            || wireNumberEquals(merrow::jsonFind(row, "isDelete"), 1))
            continue;
        menus.append(KdmMenuItem::fromMap(row));
    }
    return menus;
}

// The three order lists of a push: the lists' kinds first, then each entry, tables, heads, lines in turn.
SalesLists wireSalesLists(const Json &content)
{
    // An absent or null list reads as empty, while another kind, such as a map, throws. The
    // explicit reference return type matters: without it the lambda would return copies, and the
    // pointer and references taken below need the lists inside content.
    auto listOf = [&content](const char *key) -> const Json & {
        const Json *v = merrow::jsonFind(content, key);
        if (!v || v->is_null())
            return wireEmptyList();
        if (!v->is_array())
            throw CashierDecodeError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)).toStdString());
        return *v;
    };
    // The message quotes the first 60 characters of the offending entry, which keeps a large value
    // from filling it.
    auto requireMap = [](const Json &entry, const char *key) {
        if (!entry.is_object())
            throw CashierDecodeError(QStringLiteral("\"%1\" holds an entry that is not a map: %2")
                                         .arg(QLatin1String(key), merrow::jsonDump(entry).left(60))
                                         .toStdString());
    };
    // The second key is looked at when the first is absent, null or empty. With "pos_salesTable"
    // [] and two rows in "optSalesTable" the result has two tables; with one row in the first, the
    // second is not read at all, not even for its kind.
    const Json *tables = &listOf("pos_salesTable");
    if (tables->empty())
        tables = &listOf("optSalesTable");
    const Json &heads = listOf("pos_salesh");
    const Json &lines = listOf("pos_salesdetail");
    SalesLists lists;
    lists.tables.reserve(qsizetype(tables->size()));
    for (const Json &entry : *tables) {
        requireMap(entry, "pos_salesTable");
        lists.tables.append(Shared<SalesTable>(SalesTable::fromMap(entry)));
    }
    lists.heads.reserve(qsizetype(heads.size()));
    for (const Json &entry : heads) {
        requireMap(entry, "pos_salesh");
        lists.heads.append(Shared<Salesh>(Salesh::fromMap(entry)));
    }
    lists.lines.reserve(qsizetype(lines.size()));
    for (const Json &entry : lines) {
        requireMap(entry, "pos_salesdetail");
        lists.lines.append(KdsLine(SalesDetail::fromMap(entry)));
    }
    return lists;
}

QueueBoard wireQueueBoard(const Json &map)
{
    QueueBoard board;
    // A queue row that is not a map is skipped, but an exception from reading a map leaves this
    // function, unlike one from a ticket below.
    if (const Json *rows = merrow::jsonFind(map, "pos_queueOrder"); rows && rows->is_array())
        for (const Json &row : *rows)
            if (row.is_object())
                board.queues.append(QueueOrder::fromMap(row));
    if (const Json *rows = merrow::jsonFind(map, "pos_queueOrderDetail"); rows && rows->is_array()) {
        for (const Json &row : *rows) {
            if (!row.is_object())
                continue;
            // The try block stands inside the loop so that one unreadable ticket costs that ticket
            // alone and the rest of the board still appears.
            try {
                board.tickets.append(QueueDetail::fromMap(row));
            } catch (const std::exception &) {
                // A ticket that cannot be read is left out.
            }
        }
    }
    return board;
}

QString wireKindOf(const Json *v)
{
    // Absent and null both give "Null"; kinds other than list and map take the JSON library's own
    // name for them, such as "string" or "number".
    if (!v || v->is_null())
        return u"Null"_s;
    if (v->is_array())
        return u"List"_s;
    if (v->is_object())
        return u"Map"_s;
    return QString::fromUtf8(v->type_name());
}

QueueCallPush wireQueueCall(const Json &content)
{
    QueueCallPush push;
    // The keys and the detail's kind and emptiness are recorded before a call is looked for, so a
    // push that yields no call still says what it carried.
    push.contentKeys = wireKeys(content);
    const Json *detail = merrow::jsonFind(content, "pos_queueOrderDetail");
    push.detailKind = wireKindOf(detail);
    push.detailEmpty = detail && detail->is_array() && detail->empty();
    // Of a list only the first entry is read as the call. An empty list, or one whose first entry
    // is not a map, leaves source and call at their defaults.
    if (detail && detail->is_array() && !detail->empty() && detail->front().is_object()) {
        // A copy, because the queue's name is written into it and the cashier's message is const.
        Json call = detail->front();
        const Json *queue = merrow::jsonFind(content, "pos_queueOrder");
        if (queue && queue->is_array() && !queue->empty() && queue->front().is_object()) {
            const Json *name = merrow::jsonFind(queue->front(), "queueName");
            // With the queue sent as a list, its first entry decides: a queue without a name puts
            // null over a queueName the ticket itself carried.
            call["queueName"] = name ? *name : Json(nullptr);
        } else if (queue && queue->is_object() && !queue->empty()) {
            // With the queue sent as a single map, a name that is not a string is ignored and the
            // ticket's own queueName stays.
            if (const Json *name = merrow::jsonFind(*queue, "queueName"); name && name->is_string())
                call["queueName"] = *name;
        }
        push.source = QueueCallPush::Source::firstOfList;
        push.call = QueueCall::fromMap(call);
    } else if (detail && detail->is_object()) {
        // A detail sent as a map is taken as it stands; "pos_queueOrder" is not consulted for a
        // name.
        push.source = QueueCallPush::Source::map;
        push.call = QueueCall::fromMap(*detail);
    }
    return push;
}

SettingsPush wireSettings(const Json &content)
{
    const Json *data = merrow::jsonFind(content, "data");
    // An inner "data" wins whenever it is not null, whatever its kind. If it is a text, the result
    // holds no settings; it does not go back to content.
    const Json &settings = data && !data->is_null() ? *data : content;
    return SettingsPush{settings.is_object() ? std::optional<Json>(settings) : std::nullopt};
}

StoreMasterLists wireMasterLists(const Json &map)
{
    // Each list is decoded on its own, so a category list of the wrong kind does not keep the
    // tables or areas from being read.
    StoreMasterLists lists;
    lists.categories = wireRecords<Category>(map, "pos_category");
    lists.spus = wireRecords<ItemSpu>(map, "pos_item_spu");
    lists.skus = wireRecords<ItemSku>(map, "pos_item_sku");
    lists.tables = wireRecords<StoreTable>(map, "pos_store_table");
    lists.areas = wireRecords<StoreArea>(map, "pos_store_area");
    return lists;
}

// A part of a login reply that does not read: the login's own texts.
[[noreturn]] void loginFormatError(const std::string &what)
{
    throw CashierDecodeError("FormatException: " + what);
}

qint64 loginDifferenceTime(const Json &value)
{
    if (!value.is_number())
        loginFormatError("differenceTime is not a number");
    // Saturated to a century either way: the difference is added to the clock's milliseconds.
    constexpr qint64 century = 100LL * 366 * 24 * 3600 * 1000;
    return qBound(-century, saturatedNumber(value).value_or(0), century);
}

QList<StorePrinter> loginPrinters(const Json &list)
{
    // One value that is not a map refuses the whole printer list; none is skipped.
    if (!list.is_array())
        loginFormatError("pos_printer is not a list");
    QList<StorePrinter> printers;
    for (const Json &p : list) {
        if (!p.is_object())
            loginFormatError("pos_printer holds a value that is not a map");
        printers.append(StorePrinter::fromMap(p));
    }
    return printers;
}

PickupCaptions loginCaptions(const Json &storeParam)
{
    PickupCaptions captions;
    // No "adsSetting" is a normal login: the captions come back unset, not as an error.
    const Json *ads = merrow::jsonPresent(storeParam, "adsSetting");
    if (!ads)
        return captions;
    if (!ads->is_array())
        loginFormatError("adsSetting is not a list");
    // Pairs each parameter key with the member it fills, so another caption needs one more row
    // here and no change in the loop.
    const std::pair<const char *, std::optional<QString> PickupCaptions::*> named[] = {
        {"kdsQueueQueuing", &PickupCaptions::queuing},
        {"kdsQueueMaking", &PickupCaptions::making},
        {"kdsQueueCalling", &PickupCaptions::calling},
        {"kdsQueueNotityContent", &PickupCaptions::notice},
    };
    for (const Json &entry : *ads) {
        if (!entry.is_object())
            continue;
        // The kinds are checked before the key is compared, so an entry of an unrelated parameter
        // whose paramValue is the number 5 also refuses the captions. An entry that is not a map
        // was already skipped above.
        for (const char *key : {"paramKey", "paramValue"})
            if (const Json *v = merrow::jsonPresent(entry, key); v && !v->is_string())
                loginFormatError(std::string(key) + " is not a text");
        const std::optional<QString> key = lenient::text(entry, "paramKey");
        const std::optional<QString> value = lenient::text(entry, "paramValue");
        if (!key || !value)
            continue;
        // An entry with an unknown key changes nothing. When a key occurs twice the later entry
        // wins, since the member is simply assigned again.
        for (const auto &[name, field] : named)
            if (*key == QLatin1String(name))
                captions.*field = *value;
    }
    return captions;
}

// A field of a back-office row as its text; "" when absent or null.
QString wireFieldText(const Json &row, const char *key)
{
    const Json *value = merrow::jsonFind(row, key);
    // Rows may carry an id as a number or as text; both come out as a string, so callers need not
    // look at the kind.
    return value && !value->is_null() ? merrow::jsonTextForm(*value) : QString();
}

// A count of a sold-out row: its text read as a whole number, 0 when it is none.
int wireSoldoutCount(const Json &row, const char *key)
{
    const Json *value = merrow::jsonFind(row, key);
    if (!value || value->is_null())
        return 0;
    // Going through the text lets a count sent as a number or as a string be read alike: "3" gives
    // 3, "2.5" and "abc" give 0.
    return int(soldoutWholeNumber(merrow::jsonTextForm(*value)).value_or(0));
}

} // namespace

SalesUpdate decodeSalesUpdate(const Json &content)
{
    SalesUpdate update;
    update.sales = Decoded<SalesLists>::read([&content] { return wireSalesLists(content); });
    // The counts are taken from the raw lists, apart from the decoding above, so they still tell
    // how much was sent when the lists are refused.
    update.sentHeads = wireListLength(content, "pos_salesh", 0);
    update.sentLines = wireListLength(content, "pos_salesdetail", 0);
    update.sentTables = wireListLength(content, "pos_salesTable", 0);
    if (const Json *menu = merrow::jsonFind(content, "pos_digital_menu"); menu && menu->is_array())
        update.menus = Decoded<QList<KdmMenuItem>>::read([menu] {
            // wireMenus would quietly skip such an entry; checking first makes a push with one
            // refuse its menu list.
            for (const Json &row : *menu)
                if (!row.is_object())
                    throw CashierDecodeError("\"pos_digital_menu\" holds an entry that is not a map");
            return wireMenus(*menu);
        });
    // The capital H makes this a different key from the "pos_salesh" read above. Entries that are
    // not maps are left out here, not refused.
    if (const Json *heads = merrow::jsonFind(content, "pos_salesH"); heads && heads->is_array())
        update.pickupHeads = Decoded<QList<Salesh>>::read([heads] {
            QList<Salesh> out;
            for (const Json &entry : *heads)
                if (entry.is_object())
                    out.append(Salesh::fromMap(entry));
            return out;
        });
    // Tickets are read along with the queues, but their presence alone does not open this branch:
    // a push with just "pos_queueOrderDetail" leaves queues unset.
    if (const Json *queues = merrow::jsonFind(content, "pos_queueOrder"); queues && queues->is_array())
        update.queues = wireQueueBoard(content);
    if (const Json *call = merrow::jsonFind(content, "callInfo"); call && call->is_object())
        update.call = QueueCall::fromMap(*call);
    return update;
}

CashierPush CashierPush::decode(KdsWsMessage message)
{
    // The data is moved out and the envelope left without it, which avoids copying a large
    // message. The local keeps it alive while the other overload reads through the pointer.
    const std::optional<Json> data = std::exchange(message.data, std::nullopt);
    return decode(std::move(message), data ? &*data : nullptr);
}

CashierPush CashierPush::decode(KdsWsMessage envelope, const Json *data)
{
    CashierPush push;
    // Records that data came at all, even when it is no map and is then read as an empty one.
    push.hadData = data != nullptr;
    envelope.data.reset();
    const Json &content = data && data->is_object() ? wirePushContent(*data) : wireEmptyMap();
    // A reference into envelope, so envelope may be moved into the push only after the last
    // comparison.
    const QString &biz = envelope.bizType;
    if (biz == u"PUSHSALESUPDATE"_s)
        push.sales = decodeSalesUpdate(content);
    else if (biz == u"UPDATESYSSETTING"_s || biz == u"UPDATEQUEUESETTING"_s)
        push.settings = wireSettings(content);
    else if (biz == u"UPDATEQUEUECALLNO"_s)
        push.queueCall = wireQueueCall(content);
    push.envelope = std::move(envelope);
    return push;
}

SalesLoad decodeSalesLoad(const Json &data)
{
    SalesLoad load;
    const Json &table = wireContentOrData(data);
    // The two key lists differ when the tables lie under "content"; for a data map without it both
    // name the same keys.
    load.dataKeys = wireKeys(data);
    load.contentKeys = wireKeys(table);
    load.sentHeads = wireListLength(table, "pos_salesh", -1);
    load.sentTables = wireListLength(table, "pos_salesTable", -1);
    load.sentLines = wireListLength(table, "pos_salesdetail", -1);
    // The staff list is counted but not decoded.
    load.sentStaff = wireListLength(table, "pos_staff", -1);
    load.tables = wireSharedRecords<SalesTable>(table, "pos_salesTable");
    load.lines = wireSharedRecords<SalesDetail>(table, "pos_salesdetail");
    load.heads = wireSharedRecords<Salesh>(table, "pos_salesh");
    load.printers = wireRecords<StorePrinter>(table, "pos_printer");
    return load;
}

StoreData decodeStoreData(const Json &data)
{
    const Json *content = merrow::jsonFind(data, "content");
    // Tables at the top level are not read here, unlike in the sales and pickup loads: without a
    // "content" map the result is that of an empty one.
    const Json &table = content && content->is_object() ? *content : wireEmptyMap();
    StoreData store;
    store.keySummary = formatDataKeys(table);
    store.master = wireMasterLists(table);
    // This key is all lower case, where the sales load uses "pos_salesTable"; lookups are
    // case-sensitive, so the two are not interchangeable.
    store.salesTables = wireSharedRecords<SalesTable>(table, "pos_salestable");
    store.deviceItems = wireRecords<KdsDeviceItem>(table, "pos_kdsDeviceItems");
    if (const Json *rows = merrow::jsonFind(table, "pos_digital_menu"); rows && rows->is_array())
        store.menus = wireMenus(*rows);
    return store;
}

PickupLoad decodePickupLoad(const Json &data)
{
    // The cashier may send these tables at the top level or under "content": both are read.
    const Json &table = wireContentOrData(data);
    PickupLoad load;
    load.heads = wireRecords<Salesh>(table, "pos_salesh");
    load.lines = wireSharedRecords<SalesDetail>(table, "pos_salesdetail");
    // Absent or null leaves menus unset. Otherwise wireTableRows refuses a value that is no list
    // of maps before wireMenus filters out switched-off and deleted rows.
    if (wireHas(table, "pos_digital_menu"))
        load.menus =
            Decoded<QList<KdmMenuItem>>::read([&table] { return wireMenus(wireTableRows(table, "pos_digital_menu")); });
    load.master = wireMasterLists(table);
    // The queue rows are read as Salesh records here, while wireQueueBoard reads the same key as
    // QueueOrder.
    load.queueHeads = wireRecords<Salesh>(table, "pos_queueOrder");
    return load;
}

QueueBoard decodeQueueBoard(const Json &data)
{
    return wireQueueBoard(wireContentOrData(data));
}

LoginReply decodeLoginReply(const Json &data)
{
    const Json *found = merrow::jsonFind(data, "content");
    const Json &content = found && found->is_object() ? *found : wireEmptyMap();
    LoginReply reply;
    reply.version = lenient::text(content, "version");
    if (const Json *difference = merrow::jsonPresent(content, "differenceTime"))
        reply.differenceTime = Decoded<std::optional<qint64>>::read(
            [difference] { return std::optional<qint64>(loginDifferenceTime(*difference)); });
    const Json *staff = merrow::jsonFind(content, "staff");
    // staff is filled even when the reply has none, from an empty map; cashier below stays unset
    // unless a map was sent.
    reply.staff = Staff::fromMap(staff ? *staff : wireEmptyMap());
    if (const Json *cashier = merrow::jsonFind(content, "cashier"); cashier && cashier->is_object())
        reply.cashier = Staff::fromMap(*cashier);
    if (const Json *store = merrow::jsonPresent(content, "store"))
        reply.store = StoreInfo::fromMap(*store);
    if (const Json *printers = merrow::jsonPresent(content, "pos_printer"))
        reply.printers = Decoded<QList<StorePrinter>>::read([printers] { return loginPrinters(*printers); });
    if (const Json *params = merrow::jsonPresent(content, "storeParam"))
        reply.storeParams = Decoded<LoginStoreParams>::read([params] {
            if (!params->is_object())
                loginFormatError("storeParam is not a map");
            return LoginStoreParams{Decoded<PickupCaptions>::read([params] { return loginCaptions(*params); })};
        });
    return reply;
}

std::optional<qint64> soldoutWholeNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Whole numbers up to 1e15 are exact in a double (the limit is 2^53, about 9e15), so the
    // conversion to qint64 loses nothing. " 12 " gives 12, "3.0" gives 3 and "1e3" gives 1000;
    // "2.5" and an empty text give nothing.
    if (!ok || !std::isfinite(value) || value != std::floor(value) || std::abs(value) > 1e15)
        return std::nullopt;
    return qint64(value);
}

SoldoutRows decodeSoldoutRows(const Json &data)
{
    // The rows may be the data itself or lie under "content"; anything but a list gives an empty
    // result, not an error.
    const Json *content = data.is_array() ? &data : merrow::jsonFind(data, "content");
    if (!content || !content->is_array())
        return {};
    QList<SoldoutItem> items;
    for (const Json &row : *content)
        if (row.is_object())
            items.append(SoldoutItem{wireFieldText(row, "spuId"), wireFieldText(row, "itemName"),
                                     wireFieldText(row, "cateId"), wireFieldText(row, "cateName"),
                                     wireSoldoutCount(row, "soldoutStatus"), wireSoldoutCount(row, "currentNum")});
    return SoldoutRows{std::move(items)};
}

CashierPrinter CashierPrinter::fromMap(Kind kind, const Json &map)
{
    CashierPrinter printer;
    printer.kind = kind;
    if (const Json *id = merrow::jsonFind(map, "id"); id && !id->is_null())
        printer.id = *id;
    printer.name = wireFieldText(map, "name");
    const Json *mac = merrow::jsonFind(map, "mac");
    // "address" stands in when "mac" is absent or null; an empty "mac" text is taken as it is.
    printer.mac = mac && !mac->is_null() ? wireFieldText(map, "mac") : wireFieldText(map, "address");
    printer.ip = wireFieldText(map, "ip");
    if (const Json *port = merrow::jsonFind(map, "port"); port && !port->is_null())
        printer.port = int(soldoutWholeNumber(merrow::jsonTextForm(*port)).value_or(9100));
    printer.deviceId = wireFieldText(map, "deviceId");
    return printer;
}

Json CashierPrinter::toMap() const
{
    Json map = Json::object();
    map["name"] = name;
    // Just the fields of the printer's own kind are written, so an address left over from the
    // other kind is not sent.
    if (kind == Kind::bluetooth) {
        map["mac"] = mac;
        map["type"] = "bluetooth";
    } else {
        map["ip"] = ip;
        map["port"] = port;
        map["deviceId"] = deviceId;
        map["type"] = "wifi";
    }
    // A printer without an id gets no "id" key at all, not a null one.
    if (id)
        map["id"] = *id;
    return map;
}

bool CashierPrinter::hasUsableId() const
{
    // A Bluetooth printer's id must be a text, whereas Wi-Fi takes any id that is not null: the
    // number 7 is usable for Wi-Fi and not for Bluetooth.
    return id && !id->is_null() && (kind == Kind::wifi || id->is_string());
}

BluetoothScan decodeBluetoothScan(const Json &data)
{
    const Json *list = data.is_array() ? &data : nullptr;
    if (data.is_object()) {
        // A "devices" key is taken even when it holds no list.
        list = merrow::jsonFind(data, "devices");
        if (!list)
            list = merrow::jsonFind(data, "list");
    }
    BluetoothScan scan;
    // With "devices" null and a filled "list" the scan is empty, because the key's presence
    // already decided above.
    if (!list || !list->is_array())
        return scan;
    for (const Json &device : *list) {
        if (!device.is_object())
            continue;
        const Json *mac = merrow::jsonFind(device, "mac");
        scan.devices.append(
            BluetoothDevice{wireFieldText(device, "name"),
                            mac && !mac->is_null() ? wireFieldText(device, "mac") : wireFieldText(device, "address")});
    }
    return scan;
}

QList<SalesDetail> returnedLinesOf(const KdsWsMessage &reply)
{
    if (!reply.data)
        return {};
    const Json &data = *reply.data;
    const Json *rows = nullptr; // a list of lines
    const Json *single = nullptr; // one line sent as a map
    if (data.is_object()) {
        const Json &map = wireContentOrData(data);
        const Json *details = merrow::jsonFind(map, "pos_salesdetail");
        const Json *one = merrow::jsonFind(map, "salesDetail");
        // The order is the preference: a "pos_salesdetail" list, then a "salesDetail" list, then a
        // single "salesDetail" map. A "pos_salesdetail" of another kind is passed over for the
        // next choice.
        if (details && details->is_array())
            rows = details;
        else if (one && one->is_array())
            rows = one;
        else if (one && one->is_object())
            single = one;
    } else if (data.is_array()) {
        rows = &data;
    }
    QList<SalesDetail> lines;
    if (single)
        lines.append(SalesDetail::fromMap(*single));
    if (!rows)
        return lines;
    lines.reserve(qsizetype(rows->size()));
    for (const Json &row : *rows) {
        if (!row.is_object())
            throw CashierDecodeError("a returned dish line is not a map");
        lines.append(SalesDetail::fromMap(row));
    }
    return lines;
}

QString formatDataKeys(const Json &map, bool expandStoreParam)
{
    QStringList parts;
    if (!map.is_object())
        return {};
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = merrow::qs(it.key());
        const Json &value = it.value();
        // Passing false expands storeParam one level and no deeper; a storeParam inside it is
        // dumped like other maps.
        if (key == u"storeParam"_s && value.is_object() && expandStoreParam)
            parts.append(key + u":{"_s + formatDataKeys(value, false) + u'}');
        else if (value.is_array())
            parts.append(key + u':' + QString::number(value.size()) + u"条"_s);
        else if (value.is_object())
            parts.append(key + u':' + merrow::jsonDump(value));
        else if (value.is_null())
            parts.append(key + u":null"_s);
        else
            parts.append(key + u':' + merrow::jsonTextForm(value));
    }
    return parts.join(u", "_s);
}

// ---- The dish settings and the refusals ----

Json KdsItemSetting::toMap() const
{
    // Starting from the raw dish sends its other fields back unchanged; the three keys below
    // replace values it may already have.
    Json map = sku.raw.is_object() ? sku.raw : Json::object();
    map["isShow"] = shown;
    map["timeout"] = minutes;
    map["outTime"] = minutes;
    return map;
}

KdsDeviceItem KdsItemSetting::deviceItem() const
{
    // Built from the very map toMap produces, so the device item and what is sent cannot drift
    // apart.
    return KdsDeviceItem::fromMap(toMap());
}

std::optional<QString> reasonIn(const Json &value)
{
    if (value.is_string()) {
        const QString text = merrow::qs(value.get_ref<const std::string &>()).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    if (!value.is_object())
        return std::nullopt;
    // The order sets which text wins, and each value is searched in turn, nested maps included.
    // For {"content":{"msg":" "},"message":"Sold out"} the blank msg gives nothing, so the search
    // goes on to "Sold out". Lists are not searched.
    for (const char *key : {"content", "msg", "message", "errorMessage", "error", "errMsg"}) {
        const Json *v = merrow::jsonFind(value, key);
        if (!v)
            continue;
        if (std::optional<QString> r = reasonIn(*v))
            return r;
    }
    return std::nullopt;
}

CashierRefusal refusalOf(const KdsWsMessage &reply)
{
    // The brief form is passed along even when a reason was found; without data the reason is
    // unset.
    return {reply.data ? reasonIn(*reply.data) : std::nullopt, briefForm(reply.data)};
}

} // namespace kds
