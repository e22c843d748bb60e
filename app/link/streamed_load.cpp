#include "link/streamed_load.h"

#include "link/value_builder.h"

#include <map>
#include <vector>

namespace kds {

namespace {

// The rows of one table of the load, each read into its record as it arrives, with what the tree path would
// fail with: a row that is not a map before any row that does not read.
class RowReader
{
public:
    virtual ~RowReader() = default;
    virtual void clear() = 0;
    virtual void take(const Json &row) = 0;
};

template <typename Row> class TableRows final : public RowReader
{
public:
    TableRows(const char *key, Row (*read)(const Json &))
        : m_key(key)
        , m_read(read)
    { }
    void clear() override
    {
        m_rows = {};
        m_notMap.reset();
        m_failure.reset();
    }
    void take(const Json &row) override
    {
        if (!row.is_object()) {
            if (!m_notMap)
                m_notMap =
                    QStringLiteral("\"%1\" holds a row that is not a map").arg(QLatin1String(m_key)).toStdString();
            m_rows = {};
            return;
        }
        if (m_notMap || m_failure)
            return;
        try {
            m_rows.append(m_read(row));
        } catch (const std::exception &e) {
            m_failure = e.what();
            m_rows = {};
        }
    }
    // The table as wireRows reads it, given how its key was sent (nothing: absent).
    DecodedRows<Row> result(std::optional<bool> sentAsList, bool sentNull)
    {
        if (!sentAsList || sentNull)
            return std::nullopt;
        if (!*sentAsList)
            return Decoded<QList<Row>>::failed(
                QStringLiteral("\"%1\" is not a list").arg(QLatin1String(m_key)).toStdString());
        if (m_notMap)
            return Decoded<QList<Row>>::failed(*m_notMap);
        if (m_failure)
            return Decoded<QList<Row>>::failed(*m_failure);
        return Decoded<QList<Row>>(std::move(m_rows));
    }

private:
    const char *m_key;
    Row (*m_read)(const Json &);
    QList<Row> m_rows;
    std::optional<std::string> m_notMap;
    std::optional<std::string> m_failure;
};

template <typename T> Shared<T> sharedRecord(const Json &row)
{
    return Shared<T>(T::fromMap(row));
}

StorePrinter printerRecord(const Json &row)
{
    return StorePrinter::fromMap(row);
}

// One member of a map as sent.
struct Member
{
    enum class Kind { null, list, map, other };
    Kind kind = Kind::other;
    qsizetype entries = 0; // of a list
};

// What the load reads of a map (the data, or its "content"): its keys, the kinds of its members, its tables.
struct MapState
{
    std::vector<std::string> keys; // in the order first sent
    std::map<std::string, Member, std::less<>> members;
    Json texts = Json::object(); // the members the envelope searches for its message text
    TableRows<Shared<SalesTable>> tables{"pos_salesTable", &sharedRecord<SalesTable>};
    TableRows<Shared<SalesDetail>> lines{"pos_salesdetail", &sharedRecord<SalesDetail>};
    TableRows<Shared<Salesh>> heads{"pos_salesh", &sharedRecord<Salesh>};
    TableRows<StorePrinter> printers{"pos_printer", &printerRecord};

    // The member under key starts over (a repeated key replaces the value sent first).
    Member &begin(const std::string &key, Member::Kind kind)
    {
        auto [it, added] = members.try_emplace(key);
        if (added)
            keys.push_back(key);
        it->second = Member{kind, 0};
        texts.erase(key);
        if (RowReader *rows = rowsOf(key))
            rows->clear();
        return it->second;
    }
    RowReader *rowsOf(std::string_view key)
    {
        if (key == "pos_salesTable")
            return &tables;
        if (key == "pos_salesdetail")
            return &lines;
        if (key == "pos_salesh")
            return &heads;
        if (key == "pos_printer")
            return &printers;
        return nullptr;
    }
    const Member *find(std::string_view key) const
    {
        const auto it = members.find(key);
        return it == members.end() ? nullptr : &it->second;
    }
    qsizetype listLength(std::string_view key) const
    {
        const Member *m = find(key);
        return m && m->kind == Member::Kind::list ? m->entries : -1;
    }
    template <typename Row> DecodedRows<Row> rows(TableRows<Row> &table, std::string_view key) const
    {
        const Member *m = find(key);
        if (!m)
            return table.result(std::nullopt, false);
        return table.result(m->kind == Member::Kind::list, m->kind == Member::Kind::null);
    }
    QStringList keyList() const
    {
        QStringList out;
        out.reserve(qsizetype(keys.size()));
        for (const std::string &key : keys)
            out.append(merrow::qs(key));
        return out;
    }
};

// The parser's events, read into the two maps. Values the load does not read are passed over unbuilt.
class LoadReader final : public nlohmann::json_sax<Json>
{
public:
    MapState data;
    MapState content;
    bool rootIsMap = false;
    bool contentIsMap = false;
    Json root; // a data sent as a text, number or boolean

    bool null() override { return scalar(Json(nullptr), Member::Kind::null); }
    bool boolean(bool v) override { return scalar(Json(v), Member::Kind::other); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v), Member::Kind::other); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v), Member::Kind::other); }
    bool number_float(number_float_t v, const string_t &) override { return scalar(Json(v), Member::Kind::other); }
    bool string(string_t &v) override { return scalar(Json(std::move(v)), Member::Kind::other); }
    bool binary(binary_t &v) override { return scalar(Json(Json::binary_t(std::move(v))), Member::Kind::other); }
    bool start_object(std::size_t) override { return open(Json::object(), Member::Kind::map); }
    bool start_array(std::size_t) override { return open(Json::array(), Member::Kind::list); }
    bool key(string_t &k) override
    {
        if (ValueBuilder *builder = building())
            builder->key(std::move(k));
        else
            m_key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    // Where the events are: in the data map, its "content", a list of one of them, or a value passed over.
    enum class Level { data, content, list, passed };
    struct Open
    {
        Level level;
        MapState *map = nullptr; // the list's map
        Member *member = nullptr; // the list's member
        RowReader *rows = nullptr; // the list's rows, when a table the load reads
    };

    // A value begins; what it opens, if anything, is pushed by open().
    // Returns the map whose message-text member the value is, when it is one (see keptIn).
    MapState *beginValue(Member::Kind kind, Open *opened)
    {
        if (m_levels.empty()) {
            if (kind == Member::Kind::map) {
                rootIsMap = true;
                *opened = Open{Level::data};
            }
            return nullptr;
        }
        Open &at = m_levels.back();
        switch (at.level) {
        case Level::data:
        case Level::content: {
            MapState &map = at.level == Level::data ? data : content;
            Member &member = map.begin(m_key, kind);
            if (at.level == Level::data && m_key == "content") {
                contentIsMap = kind == Member::Kind::map;
                if (contentIsMap) {
                    content = {};
                    *opened = Open{Level::content};
                    return nullptr;
                }
            }
            if (kind == Member::Kind::list) {
                *opened = Open{Level::list, &map, &member, map.rowsOf(m_key)};
                return nullptr; // a list has no message text
            }
            return keptIn(at.level, m_key) ? &map : nullptr;
        }
        case Level::list:
            ++at.member->entries;
            return nullptr;
        case Level::passed:
            return nullptr;
        }
        return nullptr;
    }

    // The members the envelope's message text is searched under (KdsWsMessage::headOf): the data's msg,
    // message, errorMessage and content (when not a map: a map is the content level itself), and the same
    // four of the content.
    static bool keptIn(Level level, std::string_view key)
    {
        Q_UNUSED(level);
        return key == "msg" || key == "message" || key == "errorMessage" || key == "content";
    }

    // The value being built, when one is: a table's row, or a message-text member.
    ValueBuilder *building()
    {
        if (m_row.building())
            return &m_row;
        if (m_text.building())
            return &m_text;
        return nullptr;
    }

    bool scalar(Json value, Member::Kind kind)
    {
        if (ValueBuilder *builder = building()) {
            builder->put(std::move(value));
            return true;
        }
        if (root.is_null() && m_levels.empty())
            root = value; // a data that is not a map: the envelope searches it as it is
        Open ignored{Level::passed};
        if (MapState *texts = beginValue(kind, &ignored)) {
            texts->texts[m_key] = std::move(value);
            return true;
        }
        if (!m_levels.empty() && m_levels.back().level == Level::list && m_levels.back().rows)
            m_levels.back().rows->take(value);
        return true;
    }

    bool open(Json container, Member::Kind kind)
    {
        // As deep as the tree path allows and no deeper (a stream is not measured before it is read).
        if (++m_depth > merrow::kJsonMaxDepth)
            return false;
        if (ValueBuilder *builder = building()) {
            builder->put(std::move(container));
            return true;
        }
        const bool rowOfTable = !m_levels.empty() && m_levels.back().level == Level::list && m_levels.back().rows;
        Open opened{Level::passed};
        if (MapState *texts = beginValue(kind, &opened)) {
            m_textMap = texts;
            m_textKey = m_key;
            m_text.put(std::move(container));
            return true;
        }
        if (rowOfTable) {
            m_row.put(std::move(container));
            return true;
        }
        m_levels.push_back(opened);
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_row.building()) {
            if (m_row.close())
                m_levels.back().rows->take(m_row.take());
            return true;
        }
        if (m_text.building()) {
            if (m_text.close())
                m_textMap->texts[m_textKey] = m_text.take();
            return true;
        }
        m_levels.pop_back();
        return true;
    }

    std::vector<Open> m_levels;
    int m_depth = 0;
    std::string m_key;
    ValueBuilder m_row; // the table row being built
    ValueBuilder m_text; // the message-text member being built
    MapState *m_textMap = nullptr;
    std::string m_textKey;
};

// The load the reader gathered from the parser's events.
StreamedSalesLoad loadOf(LoadReader &reader)
{
    StreamedSalesLoad read;
    if (!reader.rootIsMap) {
        read.messageTexts = std::move(reader.root);
        return read;
    }
    read.messageTexts = std::move(reader.data.texts);
    if (reader.contentIsMap)
        read.messageTexts["content"] = std::move(reader.content.texts);
    SalesLoad &load = read.load;
    MapState &table = reader.contentIsMap ? reader.content : reader.data;
    load.dataKeys = reader.data.keyList();
    load.contentKeys = table.keyList();
    load.sentHeads = table.listLength("pos_salesh");
    load.sentTables = table.listLength("pos_salesTable");
    load.sentLines = table.listLength("pos_salesdetail");
    load.sentStaff = table.listLength("pos_staff");
    load.tables = table.rows(table.tables, "pos_salesTable");
    load.lines = table.rows(table.lines, "pos_salesdetail");
    load.heads = table.rows(table.heads, "pos_salesh");
    load.printers = table.rows(table.printers, "pos_printer");
    return read;
}

} // namespace

std::optional<StreamedSalesLoad> decodeSalesLoadText(std::string_view utf8)
{
    if (!merrow::jsonDepthWithin(utf8))
        return std::nullopt;
    LoadReader reader;
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &reader))
        return std::nullopt;
    return loadOf(reader);
}

std::optional<StreamedSalesLoad> decodeSalesLoadText(std::istream &utf8)
{
    LoadReader reader;
    if (!Json::sax_parse(utf8, &reader))
        return std::nullopt;
    return loadOf(reader);
}

} // namespace kds
