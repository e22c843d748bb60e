#include "link/streamed_push.h"

#include "link/cashier_messages.h"
#include "link/json_text_events.h"
#include "link/kds_ws_message.h"
#include "link/value_builder.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The rows of one order list, each read from the parser's events into its record as the row ends.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // The row's own map opens.
    virtual void begin() = 0;
    virtual void key(std::string &key) = 0;
    // A text, left to the parser (copied where kept): its buffer serves the next one.
    virtual void text(const std::string &text) = 0;
    virtual void scalar(Json value) = 0;
    virtual void open(Json container) = 0;
    // A map or list closes; true when it was the row's own map, which is then read (a row that does not read
    // throws as its record's reader does).
    virtual bool close() = 0;
};

// Rows of a record with a field table: each value is put in its field's slot as it comes, nothing else is kept.
template <typename T> class FieldRows final : public RowSink
{
public:
    QList<Shared<T>> rows;

    void begin() override
    {
        m_slots.clear();
        m_depth = 1;
    }
    void key(std::string &key) override
    {
        if (m_member.building())
            m_member.key(std::move(key));
        else
            m_field = m_slots.fieldOf(key);
    }
    void text(const std::string &text) override
    {
        // A text field's text is made where it is read, without a value made for it first.
        if (!m_member.building() && m_field >= 0 && m_slots.readsText(m_field))
            m_slots.setText(m_field, text);
        else
            scalar(Json(text));
    }
    void scalar(Json value) override
    {
        if (m_member.building())
            m_member.put(std::move(value));
        else if (m_field >= 0)
            m_slots.value(m_field) = std::move(value);
    }
    void open(Json container) override
    {
        ++m_depth;
        m_member.put(std::move(container)); // a field's map or list, or one the record does not read
    }
    bool close() override
    {
        if (--m_depth == 0) {
            rows.append(Shared<T>(T::fromFields(m_slots.values())));
            return true;
        }
        if (m_member.close()) {
            Json member = m_member.take();
            if (m_field >= 0)
                m_slots.value(m_field) = std::move(member);
        }
        return false;
    }

private:
    // The slots are the thread's own, kept from push to push: a push reads a few rows, and making sixty slots of
    // each kind anew for them would cost more than reading the rows. One reader at a time uses them.
    static FieldSlots &threadSlots()
    {
        thread_local FieldSlots slots{T::fieldKeys()};
        return slots;
    }
    FieldSlots &m_slots = threadSlots();
    int m_field = -1; // the field whose value comes next; -1 for a key the record does not read
    ValueBuilder m_member;
    int m_depth = 0;
};

// Rows of a record read from its map: the row is built, read and let go.
template <typename T> class MapRows final : public RowSink
{
public:
    QList<Shared<T>> rows;

    void begin() override { m_row.put(Json::object()); }
    void key(std::string &key) override { m_row.key(std::move(key)); }
    void text(const std::string &text) override { m_row.put(Json(text)); }
    void scalar(Json value) override { m_row.put(std::move(value)); }
    void open(Json container) override { m_row.put(std::move(container)); }
    bool close() override
    {
        if (!m_row.close())
            return false;
        rows.append(Shared<T>(T::fromMap(m_row.take())));
        return true;
    }

private:
    ValueBuilder m_row;
};

// The parser's events built into the frame's tree, but for the rows of the order lists of data's "content", which
// the sinks read into records (their lists stand empty in the tree). Anything the tree path would read otherwise (a
// key of the lists or of their parents given twice, "optSalesTable", a row that is not a map or does not read)
// stops the parse.
class PushReader final : public nlohmann::json_sax<Json>
{
public:
    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t &) override { return scalar(Json(v)); }
    bool string(string_t &v) override
    {
        if (m_row) {
            m_row->text(v);
            return true;
        }
        return scalar(Json(v)); // copied: the parser's buffer serves the next text
    }
    bool binary(binary_t &v) override { return scalar(Json(Json::binary_t(std::move(v)))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t &k) override
    {
        if (m_row) {
            m_row->key(k);
            return true;
        }
        m_next = Next::other;
        if (!m_levels.empty() && !noteKey(m_levels.back(), k))
            return false;
        m_tree.key(std::move(k));
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

    Json takeFrame() { return m_tree.take(); }
    // Whether any order list was read apart from the tree.
    bool readApart() const { return m_readApart; }
    // The lists read apart, in place of the empty ones the tree gave the push.
    void placeLists(SalesUpdate &update)
    {
        SalesLists lists{std::move(m_tables.rows), std::move(m_heads.rows), std::move(m_lines.rows)};
        update.sentTables = lists.tables.size();
        update.sentHeads = lists.heads.size();
        update.sentLines = lists.lines.size();
        update.sales = Decoded<SalesLists>(std::move(lists));
    }

private:
    // Where the tree's open containers are: the frame, its data, data's content, an order list, anything else.
    enum class Level { frame, data, content, list, other };
    // What the value after the last key opens, when it is a map or list of the levels above.
    enum class Next { other, data, content, list };
    static constexpr std::array<const char *, 3> kLists = {"pos_salesTable", "pos_salesh", "pos_salesdetail"};

    bool noteKey(Level at, const std::string &key)
    {
        auto once = [this](bool &seen, Next next) {
            if (seen)
                return false;
            seen = true;
            m_next = next;
            return true;
        };
        if (at == Level::frame && key == "data")
            return once(m_seenData, Next::data);
        if (at == Level::data && key == "content")
            return once(m_seenContent, Next::content);
        if (at != Level::content)
            return true;
        if (key == "optSalesTable")
            return false; // stands in for an empty table list: left to the tree path's rule
        for (size_t i = 0; i < kLists.size(); ++i)
            if (key == kLists[i]) {
                m_nextList = int(i);
                return once(m_seenList[i], Next::list);
            }
        return true;
    }

    bool scalar(Json value)
    {
        if (m_row) {
            m_row->scalar(std::move(value));
            return true;
        }
        if (!m_levels.empty() && m_levels.back() == Level::list)
            return false; // a row that is not a map
        m_tree.put(std::move(value));
        return true;
    }

    bool open(Json container)
    {
        // As deep as the tree path allows and no deeper.
        if (++m_depth > merrow::kJsonMaxDepth)
            return false;
        if (m_row) {
            m_row->open(std::move(container));
            return true;
        }
        if (!m_levels.empty() && m_levels.back() == Level::list) {
            if (!container.is_object())
                return false; // a row that is not a map
            m_row = sinkOf(m_list);
            m_row->begin();
            return true;
        }
        m_levels.push_back(levelOf(container));
        m_tree.put(std::move(container));
        return true;
    }

    Level levelOf(const Json &container)
    {
        if (m_levels.empty())
            return container.is_object() ? Level::frame : Level::other;
        const Next next = std::exchange(m_next, Next::other);
        if (next == Next::data && container.is_object())
            return Level::data;
        if (next == Next::content && container.is_object())
            return Level::content;
        if (next == Next::list && container.is_array()) {
            m_list = m_nextList;
            m_readApart = true;
            return Level::list;
        }
        return Level::other;
    }

    RowSink *sinkOf(int list)
    {
        switch (list) {
        case 0:
            return &m_tables;
        case 1:
            return &m_heads;
        default:
            return &m_lines;
        }
    }

    bool close()
    {
        --m_depth;
        if (m_row) {
            try {
                if (m_row->close())
                    m_row = nullptr;
            } catch (const std::exception &) {
                return false; // a row that does not read
            }
            return true;
        }
        m_levels.pop_back();
        m_tree.close();
        return true;
    }

    ValueBuilder m_tree;
    std::vector<Level> m_levels;
    int m_depth = 0;
    Next m_next = Next::other;
    int m_nextList = 0;
    int m_list = 0; // the order list whose rows come
    bool m_seenData = false;
    bool m_seenContent = false;
    std::array<bool, 3> m_seenList{};
    bool m_readApart = false;
    RowSink *m_row = nullptr; // the row being read, when one is
    MapRows<SalesTable> m_tables;
    FieldRows<Salesh> m_heads;
    FieldRows<SalesDetail> m_lines;
};

// The frame the reader read: the parsed frame, or its typed push when it read a sales push's lists apart.
std::optional<WsMessage> messageOf(PushReader &reader)
{
    Json frame = reader.takeFrame();
    if (!frame.is_object())
        return std::nullopt;
    WsMessage message = WsMessage::fromJson(std::move(frame));
    if (!reader.readApart())
        return message;
    if (!message.isBroadcast)
        return std::nullopt;
    KdsWsMessage envelope = KdsWsMessage::headOf(message.data);
    if (envelope.swapType != 2 || envelope.bizType != u"PUSHSALESUPDATE"_s)
        return std::nullopt;
    CashierPush push = CashierPush::decode(std::move(envelope), merrow::jsonPresent(message.data, "data"));
    if (!push.sales || !push.sales->sales.ok())
        return std::nullopt; // a list the tree kept that does not read
    reader.placeLists(*push.sales);
    message.data.erase("data");
    message.typed = std::make_shared<const CashierPush>(std::move(push));
    return message;
}

} // namespace

std::optional<WsMessage> readFrameWithPushText(std::string_view utf8)
{
    try {
        PushReader reader;
        switch (readJsonEvents(utf8, reader)) {
        case JsonEventsRead::read:
            return messageOf(reader);
        case JsonEventsRead::refused:
            return std::nullopt;
        case JsonEventsRead::declined:
            break;
        }
        // A text the quick reading leaves (a \u escape, a number it does not read): the parser's own reading.
        PushReader again;
        if (!Json::sax_parse(utf8.begin(), utf8.end(), &again))
            return std::nullopt;
        return messageOf(again);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace kds
