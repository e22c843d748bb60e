/*
 * Checks a JSON frame against size and shape bounds, and picks single top-level values out of one,
 * by walking the bytes without parsing the whole frame. FrameScan takes the text in pieces and
 * carries depth, open levels, counts and byte offset from one to the next; once a count or entry
 * bound is passed, only nesting depth is still followed. Separately, topLevelValue() finds the
 * bytes of a member's value, and topLevelText() decodes them when they are a text.
 */
#include "link/frame_limits.h"

using namespace Qt::StringLiterals;

namespace kds {

std::optional<QString> frameOverLimits(std::string_view utf8, const FrameLimits &limits)
{
    // Tested first, so the scan never runs over more than textBytes bytes; exactly that many still
    // pass.
    const qint64 size = qint64(utf8.size());
    if (size > limits.textBytes)
        return u"frame of %1 bytes is past the bound of %2 bytes"_s.arg(size).arg(limits.textBytes);
    FrameScan scan(limits);
    scan.feed(utf8);
    return scan.overLimits();
}

namespace {

// The text of a JSON text literal (quotes included): read as it stands when it holds no escape.
std::optional<QString> literalText(std::string_view quoted)
{
    if (quoted.find('\\') == std::string_view::npos)
        return QString::fromUtf8(quoted.data() + 1, qsizetype(quoted.size()) - 2);
    const std::optional<Json> parsed = merrow::jsonParse(quoted);
    if (!parsed || !parsed->is_string())
        return std::nullopt;
    return merrow::qs(parsed->get_ref<const std::string &>());
}

} // namespace

// Keys are read at depth 1 only. In {"a": 1 , "b":2} the value of "a" starts at offset 6 and is
// closed by the comma at 8; dropping the blank gives the span 6 to 7. A repeated key yields its
// last closed value.
std::optional<TextSpan> topLevelValue(std::string_view utf8, std::string_view key)
{
    std::optional<TextSpan> found;
    std::optional<size_t> start; // the wanted key's value began here
    int depth = 0;
    bool inValue = false;
    bool keyMatches = false;
    std::optional<QString> lastKey;
    const QString wanted = QString::fromUtf8(key.data(), qsizetype(key.size()));
    const size_t size = utf8.size();
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // The value ends before the comma or brace that closes it, blanks left out.
    auto endAt = [&](size_t i) {
        size_t end = i;
        // Stopping at the start makes a missing value, as in {"a":}, an empty span.
        while (end > *start && isBlank(utf8[end - 1]))
            --end;
        found = TextSpan{*start, end};
        start.reset();
    };
    for (size_t i = 0; i < size; ++i) {
        const char c = utf8[i];
        if (depth == 1 && inValue && keyMatches && !start && !isBlank(c))
            start = i;
        if (c == '"') {
            // The text is skipped whole, so brackets and commas in it do not count; a backslash
            // takes the next byte along, so an escaped quote does not end it.
            size_t end = i + 1;
            while (end < size && utf8[end] != '"')
                end += utf8[end] == '\\' ? 2 : 1;
            if (end >= size)
                break; // a text that never ends: not JSON
            if (depth == 1 && !inValue)
                lastKey = literalText(utf8.substr(i, end - i + 1));
            i = end;
            continue;
        }
        switch (c) {
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            // The last member has no comma after it, so the bracket back to depth 0 ends its
            // value.
            if (--depth == 0 && start)
                endAt(i);
            break;
        case ':':
            if (depth == 1) {
                inValue = true;
                keyMatches = lastKey == wanted;
            }
            break;
        case ',':
            if (depth == 1) {
                if (start)
                    endAt(i);
                inValue = false;
                keyMatches = false;
            }
            break;
        default:
            break;
        }
    }
    return found;
}

std::optional<QString> topLevelText(std::string_view utf8, std::string_view key)
{
    const std::optional<TextSpan> value = topLevelValue(utf8, key);
    // The length test also keeps the first byte of an empty span from being read.
    if (!value || value->end - value->begin < 2 || utf8[value->begin] != '"')
        return std::nullopt; // absent, or no text
    return literalText(utf8.substr(value->begin, value->end - value->begin));
}

FrameScan::FrameScan(const FrameLimits &limits)
    : m_limits(limits)
{
    m_open.reserve(16);
}

void FrameScan::feed(std::string_view piece)
{
    const char *text = piece.data();
    const qint64 size = qint64(piece.size());
    // Past a bound only the depth is still followed: a text too deep is told as such, whatever else it is past.
    if (m_over) {
        for (qint64 i = 0; i < size && !m_tooDeep; ++i) {
            const char c = text[i];
            if (!m_inTexts.structural(c))
                continue;
            if (c == '[' || c == '{')
                m_tooDeep = ++m_depth > merrow::kJsonMaxDepth;
            else if ((c == ']' || c == '}') && m_depth > 0)
                --m_depth;
        }
        m_offset += size;
        return;
    }
    for (qint64 i = 0; i < size; ++i) {
        scan(text[i], m_offset + i);
        if (m_over) {
            // The rest starts after the byte just scanned, whose depth is already counted; the
            // nested call takes the branch above and adds the remaining bytes to m_offset.
            m_offset += i + 1;
            feed(piece.substr(size_t(i + 1)));
            return;
        }
    }
    m_offset += size;
}

// Each list entry and each map member counts as one value, so {"a":[1,2]} makes three: the colon,
// 1 and 2.
void FrameScan::scan(char c, qint64 at)
{
    const bool structural = m_inTexts.structural(c);
    if (structural && (c == '[' || c == '{'))
        m_tooDeep = m_tooDeep || ++m_depth > merrow::kJsonMaxDepth;
    else if (structural && (c == ']' || c == '}') && m_depth > 0)
        --m_depth;
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || (!structural && c != '"'))
        return;
    // In [{"a":1},2] the first entry starts at 1 and its comma stands at 8, so it measures 7
    // bytes; blanks before the comma would count too.
    const auto entryWithin = [this](const OpenLevel &level, qint64 end) {
        return level.entryStart < 0 || end - level.entryStart <= m_limits.entryBytes;
    };
    const auto tooLargeEntry = [this] { return u"a list entry is longer than %1 bytes"_s.arg(m_limits.entryBytes); };
    // A value begins here when its list awaits one (a text begins at its opening quote).
    if (!m_open.empty() && m_open.back().list && m_open.back().entryStart < 0 && c != ']' && c != ',') {
        OpenLevel &list = m_open.back();
        if (++list.entries > m_limits.listEntries) {
            m_over = u"a list holds more than %1 entries"_s.arg(m_limits.listEntries);
            return;
        }
        if (++m_values > m_limits.values) {
            m_over = u"frame holds more than %1 values"_s.arg(m_limits.values);
            return;
        }
        // Set on the outer list before a bracket opens its own level below, so a nested entry is
        // measured from its opening bracket.
        list.entryStart = at;
    }
    if (!structural)
        return;
    switch (c) {
    case '[':
    case '{':
        m_open.push_back(OpenLevel{c == '['});
        break;
    case ']':
    case '}':
        if (m_open.empty())
            break; // not JSON: the parser refuses it
        if (m_open.back().list && !entryWithin(m_open.back(), at)) {
            m_over = tooLargeEntry();
            return;
        }
        m_open.pop_back();
        break;
    case ',':
        if (!m_open.empty() && m_open.back().list) {
            if (!entryWithin(m_open.back(), at)) {
                m_over = tooLargeEntry();
                return;
            }
            // A negative start marks the list as awaiting its next entry.
            m_open.back().entryStart = -1;
        }
        break;
    case ':':
        if (++m_values > m_limits.values) // a map's member
            m_over = u"frame holds more than %1 values"_s.arg(m_limits.values);
        break;
    default:
        break;
    }
}

} // namespace kds
