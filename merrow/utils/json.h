#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The map form of every record: key order kept, integers and reals kept apart.
using Json = nlohmann::ordered_json;

namespace nlohmann {
template <> struct adl_serializer<QString>
{
    static void to_json(ordered_json &j, const QString &s) { j = s.toStdString(); }
    static void from_json(const ordered_json &j, QString &s) { s = QString::fromStdString(j.get<std::string>()); }
};
} // namespace nlohmann

namespace merrow {

inline QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// The value under key, or nullptr when the map lacks it (or is not a map).
const Json *jsonFind(const Json &map, std::string_view key);

// True when the key is missing or holds null.
bool jsonAbsent(const Json &map, std::string_view key);

// The value under key when it is there and not null, else nullptr.
const Json *jsonPresent(const Json &map, std::string_view key);

// The text form of any value: a text as it is, true/false, integers in decimal, reals as the
// shortest text that reads back (a whole real keeps ".0"), lists and maps as compact JSON.
QString jsonTextForm(const Json &value);

// Compact JSON text (UTF-8 kept, no escaping of non-ASCII).
QString jsonDump(const Json &value);

// The deepest nesting of lists and maps taken from outside. Copying, comparing and writing a value recurse
// once per level, so a deeper text could exhaust the stack (a Windows main thread has 1 MB); real frames,
// settings and templates nest fewer than ten levels.
inline constexpr int kJsonMaxDepth = 64;

// True when the lists and maps of the text nest at most maxDepth deep (brackets inside texts do not
// count). One pass; it says nothing of whether the text is JSON.
bool jsonDepthWithin(std::string_view utf8, int maxDepth = kJsonMaxDepth);

// Follows a JSON text byte by byte, telling what stands inside its texts (quoted strings) from the rest, so
// that a scan of its structure sees no bracket, comma or colon written inside a text.
class JsonTextTracker
{
public:
    // Whether the byte belongs to the structure: outside every text and not a quote.
    bool structural(char c)
    {
        if (m_inText) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inText = false;
            return false;
        }
        if (c == '"') {
            m_inText = true;
            return false;
        }
        return true;
    }

private:
    bool m_inText = false;
    bool m_escaped = false;
};

// Parses JSON text; nullopt when it is not JSON or nests deeper than kJsonMaxDepth.
std::optional<Json> jsonParse(const QString &text);
std::optional<Json> jsonParse(std::string_view utf8);

} // namespace merrow
