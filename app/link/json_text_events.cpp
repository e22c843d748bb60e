/*
 * Walks a JSON text once with a single cursor and calls the handler's events as it goes, building
 * no tree. One loop in run() alternates between two places, before a value and after one, while a
 * stack of open brackets says what may follow. Its helpers share that cursor, and keys, strings
 * and real numbers go through one reused buffer. Checking and delivering happen in the same pass,
 * so a text declined halfway has already sent events, and the caller must then restart with a
 * fresh handler state. The handler's parse_error is not called; failure shows in the return value
 * alone.
 */
#include "link/json_text_events.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace kds {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The cast matters where char is signed: a byte such as 0xE2 would otherwise compare as a negative
// number and fall outside the ranges given here.
bool inRange(const char *p, unsigned char low, unsigned char high)
{
    const auto c = static_cast<unsigned char>(*p);
    return c >= low && c <= high;
}

// The length of the UTF-8 sequence at p that the parser takes in a string (no overlong forms, no surrogates, nothing
// past U+10FFFF); 0 for one it refuses.
size_t utf8Sequence(const char *p, const char *end)
{
    const auto lead = static_cast<unsigned char>(*p);
    const auto left = size_t(end - p);
    // Checks n bytes as one sequence. The length is tested before p[1] is read, so a sequence cut
    // off by the end of the text gives 0 instead of a read past it. The second byte has its own
    // range, as that is where the forms to refuse differ; the later ones are 0x80 to 0xBF.
    auto tail = [&](size_t n, unsigned char low, unsigned char high) -> size_t {
        if (left < n || !inRange(p + 1, low, high))
            return 0;
        for (size_t i = 2; i < n; ++i)
            if (!inRange(p + i, 0x80, 0xBF))
                return 0;
        return n;
    };
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. E2 82 AC,
    // for instance, passes this test, takes the 0xE1 to 0xEC case and gives 3.
    if (lead >= 0xC2 && lead <= 0xDF)
        return tail(2, 0x80, 0xBF);
    if (lead == 0xE0)
        return tail(3, 0xA0, 0xBF);
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return tail(3, 0x80, 0xBF);
    // After 0xED a second byte above 0x9F would encode a surrogate, U+D800 to U+DFFF. In the same
    // way 0xE0 and 0xF0 raise the lower bound against overlong forms, and 0xF4 lowers the upper
    // one to end at U+10FFFF.
    if (lead == 0xED)
        return tail(3, 0x80, 0x9F);
    if (lead == 0xF0)
        return tail(4, 0x90, 0xBF);
    if (lead >= 0xF1 && lead <= 0xF3)
        return tail(4, 0x80, 0xBF);
    if (lead == 0xF4)
        return tail(4, 0x80, 0x8F);
    return 0;
}

// Good for one run(), since the cursor is not set back. Nesting costs one char in m_open instead
// of a recursive call, so a deep text does not use up the call stack.
class EventReader
{
public:
    EventReader(std::string_view utf8, nlohmann::json_sax<Json> &handler)
        : m_p(utf8.data())
        , m_end(utf8.data() + utf8.size())
        , m_handler(handler)
    { }

    JsonEventsRead run()
    {
        // The value to come, or the place after one.
        bool valueNext = true;
        // For {"a":[1,2]} the rounds give start_object, key a, start_array, 1, then a comma that
        // asks for another value, 2, end_array, end_object, and the end of the text.
        for (;;) {
            if (valueNext) {
                skipBlanks();
                if (m_p == m_end)
                    return JsonEventsRead::declined;
                switch (*m_p) {
                case '{':
                    ++m_p;
                    if (!m_handler.start_object(std::size_t(-1)))
                        return JsonEventsRead::refused;
                    skipBlanks();
                    // An empty map is closed here because member() insists on a key. That same
                    // strictness declines {"a":1,}, where a closing brace follows the comma. An
                    // empty map is not pushed, as it is already finished.
                    if (m_p != m_end && *m_p == '}') {
                        ++m_p;
                        if (!m_handler.end_object())
                            return JsonEventsRead::refused;
                        break;
                    }
                    m_open.push_back('{');
                    if (const std::optional<JsonEventsRead> stop = member())
                        return *stop;
                    continue;
                case '[':
                    ++m_p;
                    if (!m_handler.start_array(std::size_t(-1)))
                        return JsonEventsRead::refused;
                    skipBlanks();
                    // The one place where a closing bracket may stand in for a value: [] is read,
                    // while in [1,] the bracket reaches number() and is declined.
                    if (m_p != m_end && *m_p == ']') {
                        ++m_p;
                        if (!m_handler.end_array())
                            return JsonEventsRead::refused;
                        break;
                    }
                    m_open.push_back('[');
                    continue;
                case '"':
                    if (!string())
                        return JsonEventsRead::declined;
                    if (!m_handler.string(m_text))
                        return JsonEventsRead::refused;
                    break;
                case 't':
                    if (!literal("true"))
                        return JsonEventsRead::declined;
                    if (!m_handler.boolean(true))
                        return JsonEventsRead::refused;
                    break;
                case 'f':
                    if (!literal("false"))
                        return JsonEventsRead::declined;
                    if (!m_handler.boolean(false))
                        return JsonEventsRead::refused;
                    break;
                case 'n':
                    if (!literal("null"))
                        return JsonEventsRead::declined;
                    if (!m_handler.null())
                        return JsonEventsRead::refused;
                    break;
                default:
                    // Takes digits and the minus sign, and by number()'s first checks declines
                    // whatever else cannot begin a value. The event is sent inside number(), so
                    // its refusal comes back this way too.
                    if (const JsonEventsRead read = number(); read != JsonEventsRead::read)
                        return read;
                    break;
                }
            }
            valueNext = false;
            skipBlanks();
            // With nothing open, the value just read was the whole text, and only blanks may
            // follow it.
            if (m_open.empty())
                return m_p == m_end ? JsonEventsRead::read : JsonEventsRead::declined;
            if (m_p == m_end)
                return JsonEventsRead::declined;
            const char c = *m_p++;
            // The innermost open container decides which closing sign is accepted, so [1} is
            // declined.
            if (m_open.back() == '{') {
                if (c == ',') {
                    if (const std::optional<JsonEventsRead> stop = member())
                        return *stop;
                    valueNext = true;
                } else if (c == '}') {
                    m_open.pop_back();
                    if (!m_handler.end_object())
                        return JsonEventsRead::refused;
                } else {
                    return JsonEventsRead::declined;
                }
            } else {
                if (c == ',') {
                    valueNext = true;
                } else if (c == ']') {
                    m_open.pop_back();
                    if (!m_handler.end_array())
                        return JsonEventsRead::refused;
                } else {
                    return JsonEventsRead::declined;
                }
            }
            if (!valueNext && m_open.empty()) {
                skipBlanks();
                return m_p == m_end ? JsonEventsRead::read : JsonEventsRead::declined;
            }
        }
    }

private:
    void skipBlanks()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // A member's key and its colon; nothing when its value comes next.
    std::optional<JsonEventsRead> member()
    {
        skipBlanks();
        if (m_p == m_end || *m_p != '"' || !string())
            return JsonEventsRead::declined;
        if (!m_handler.key(m_text))
            return JsonEventsRead::refused;
        skipBlanks();
        if (m_p == m_end || *m_p != ':')
            return JsonEventsRead::declined;
        ++m_p;
        return std::nullopt;
    }

    bool literal(std::string_view word)
    {
        // The length is compared first so that the view does not reach past the end. In truex the
        // word is accepted and the x is caught after the value, when the boolean has already been
        // delivered.
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // The string at m_p into m_text; false for one left to the parser.
    bool string()
    {
        ++m_p;
        // The handler receives this buffer by non-const reference and may have moved from it;
        // clearing makes it usable again.
        m_text.clear();
        // Start of the bytes not yet copied. Plain stretches are appended in one go at an escape
        // or the closing quote: ab\ncd appends ab, then a newline, then cd.
        const char *run = m_p;
        while (m_p != m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                m_text.append(run, size_t(m_p - run));
                ++m_p;
                return true;
            }
            if (c == '\\') {
                m_text.append(run, size_t(m_p - run));
                if (++m_p == m_end)
                    return false;
                switch (*m_p) {
                case '"':
                case '\\':
                case '/':
                    m_text.push_back(*m_p);
                    break;
                case 'b':
                    m_text.push_back('\b');
                    break;
                case 'f':
                    m_text.push_back('\f');
                    break;
                case 'n':
                    m_text.push_back('\n');
                    break;
                case 'r':
                    m_text.push_back('\r');
                    break;
                case 't':
                    m_text.push_back('\t');
                    break;
                default:
                    return false; // \u and anything else
                }
                run = ++m_p;
                continue;
            }
            // JSON does not allow raw control characters inside a string; they must be escaped.
            if (c < 0x20)
                return false;
            if (c < 0x80) {
                ++m_p;
                continue;
            }
            const size_t n = utf8Sequence(m_p, m_end);
            if (n == 0)
                return false;
            m_p += n;
        }
        return false;
    }

    // Checks the JSON form before converting, because from_chars also takes looser ones such as 1.
    // or inf. The kind follows the spelling: 12 is unsigned, -12 signed, 12.0 and 1e2 real.
    JsonEventsRead number()
    {
        const char *start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end)
            return JsonEventsRead::declined;
        // A leading zero ends the integer part. In [01] the 0 is delivered, then the 1 stands
        // where a comma or bracket must, and the text is declined.
        if (*m_p == '0') {
            ++m_p;
        } else if (isDigit(*m_p)) {
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        } else {
            return JsonEventsRead::declined;
        }
        bool whole = true;
        if (m_p != m_end && *m_p == '.') {
            whole = false;
            if (++m_p == m_end || !isDigit(*m_p))
                return JsonEventsRead::declined;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            if (++m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return JsonEventsRead::declined;
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        // An integer past its type's range is a real to the parser: left to it.
        if (whole && negative) {
            Json::number_integer_t v = 0;
            const auto [end, error] = std::from_chars(start, m_p, v);
            if (error != std::errc() || end != m_p)
                return JsonEventsRead::declined;
            return m_handler.number_integer(v) ? JsonEventsRead::read : JsonEventsRead::refused;
        }
        if (whole) {
            Json::number_unsigned_t v = 0;
            const auto [end, error] = std::from_chars(start, m_p, v);
            if (error != std::errc() || end != m_p)
                return JsonEventsRead::declined;
            return m_handler.number_unsigned(v) ? JsonEventsRead::read : JsonEventsRead::refused;
        }
        // Correctly rounded, as the parser's strtod is; out of range (either way) is left to it.
        double v = 0;
        const auto [end, error] = std::from_chars(start, m_p, v);
        if (error != std::errc() || end != m_p || !std::isfinite(v))
            return JsonEventsRead::declined;
        m_text.assign(start, m_p);
        return m_handler.number_float(v, m_text) ? JsonEventsRead::read : JsonEventsRead::refused;
    }

    // Both pointers look into the caller's text, which must stay alive and unchanged during the
    // run.
    const char *m_p;
    const char *m_end;
    nlohmann::json_sax<Json> &m_handler;
    std::string m_text;
    std::vector<char> m_open; // '{' and '[' of the containers open
};

} // namespace

JsonEventsRead readJsonEvents(std::string_view utf8, nlohmann::json_sax<Json> &handler)
{
    // A byte order mark the parser skips: left to it, with every other text that does not begin with a value.
    return EventReader(utf8, handler).run();
}

} // namespace kds
