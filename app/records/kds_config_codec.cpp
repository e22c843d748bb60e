/*
 * Turns a settings map into text and reads such text back. Writing is a single pass: convert walks
 * the map and hands each value to encodeValue. Reading recurses: parse takes off the outer
 * brackets, splitTopLevel cuts the body into members, and a member value that is itself an object
 * or list goes through the same steps again. isWhole walks a text the same way but builds no
 * result, so a caller can ask it whether a text is sound before relying on what parse returns. No
 * state outlives a call; the nesting depth is passed down as an argument.
 */
#include "records/kds_config_codec.h"

#include "records/map_read.h"

#include <cmath>
#include <limits>

namespace kds {

// ---- Writer --------------------------------------------------------------------------------------------

QString JsonEncoder::encodeValue(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return merrow::jsonTextForm(value);
    case Json::value_t::string: {
        QString text = value.get<QString>();
        // Backslashes must be doubled before quotes are escaped. a"b becomes a\"b; in the other
        // order the added backslash would be doubled too, and the reader would take the quote
        // after the pair as the end of the text.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'"', QStringLiteral("\\\""));
        return u'"' + text + u'"';
    }
    default:
        // Anything else (lists, maps): its default text form, quoted, not escaped.
        return u'"' + merrow::jsonDump(value) + u'"';
    }
}

// A value that is not an object is written as {}, the same as an empty map.
QString JsonEncoder::convert(const Json &map)
{
    QString out = QStringLiteral("{");
    bool first = true;
    if (map.is_object()) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!first)
                out += u',';
            first = false;
            out += u'"' + merrow::qs(it.key()) + QStringLiteral("\":") + encodeValue(it.value());
        }
    }
    out += u'}';
    return out;
}

// ---- Reader --------------------------------------------------------------------------------------------

QStringList JsonDecoder::splitTopLevel(const QString &text)
{
    QStringList parts;
    bool inText = false;
    int depth = 0;
    int backslashes = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' && backslashes % 2 == 0) {
            inText = !inText;
        } else if (!inText) {
            if (c == u'{' || c == u'[') {
                ++depth;
            } else if (c == u'}' || c == u']') {
                --depth;
            } else if (c == u',' && depth == 0) {
                // For "A":[1,2],"B":3 the comma inside the list is met at depth 1 and skipped, so
                // the parts are "A":[1,2] and "B":3.
                parts.append(text.mid(start, i - start).trimmed());
                start = i + 1;
            }
        }
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    const QString rest = text.mid(start).trimmed();
    // An empty remainder adds no part, so a trailing comma leaves no trace in the result;
    // isWholeValue therefore looks for one in the body itself.
    if (!rest.isEmpty())
        parts.append(rest);
    return parts;
}

QString JsonDecoder::unquote(const QString &text)
{
    const QString t = text.trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    // Text not quoted at both ends comes back trimmed, with its escapes untouched.
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')) {
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        inner.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        return inner;
    }
    return t;
}

namespace {

// Declared ahead because the two parse functions call each other; depth grows by one with each
// list or map entered.
std::optional<Json> configParseNested(const QString &text, int depth);

Json configParseValue(const QString &text, int depth)
{
    const QString t = text.trimmed();
    if (t == u"null")
        return nullptr;
    if (t == u"true")
        return true;
    if (t == u"false")
        return false;
    if (t.startsWith(u'"'))
        return JsonDecoder::unquote(t);
    // A value nested too deep becomes null on its own, and the members around it are still read.
    if (t.startsWith(u'{') || t.startsWith(u'['))
        return configParseNested(t, depth + 1).value_or(Json(nullptr));
    // Integers are tried before reals, so a whole number keeps its integer type.
    if (const std::optional<qint64> n = lenient::parseInt(t))
        return *n;
    if (t == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == u"Infinity")
        return std::numeric_limits<double>::infinity();
    if (t == u"-Infinity")
        return -std::numeric_limits<double>::infinity();
    if (const std::optional<double> d = lenient::parseReal(t))
        return *d;
    // An unquoted word that matches nothing above is kept as text; isWholeValue rejects such a
    // word.
    return t;
}

// A list or map nested deeper than the limit reads as nothing: the stack must outlast any stored text.
std::optional<Json> configParseNested(const QString &text, int depth)
{
    if (depth > merrow::kJsonMaxDepth)
        return std::nullopt;
    const QString t = text.trimmed();
    if (t.startsWith(u'{')) {
        Json map = Json::object();
        // The last character is dropped without checking that it is the closing bracket; that
        // check belongs to isWholeValue.
        const QString body = t.mid(1, t.size() - 2).trimmed();
        if (body.isEmpty())
            return map;
        for (const QString &part : JsonDecoder::splitTopLevel(body)) {
            // The first colon parts key from value, so "A":"x:y" gives key A and value x:y. A part
            // without a colon is skipped, and a repeated key keeps its last value.
            const qsizetype colon = part.indexOf(u':');
            if (colon < 0)
                continue;
            map[JsonDecoder::unquote(part.left(colon)).toStdString()] = configParseValue(part.mid(colon + 1), depth);
        }
        return map;
    }
    if (t.startsWith(u'[')) {
        Json list = Json::array();
        const QString body = t.mid(1, t.size() - 2).trimmed();
        if (body.isEmpty())
            return list;
        for (const QString &part : JsonDecoder::splitTopLevel(body))
            list.push_back(configParseValue(part, depth));
        return list;
    }
    return std::nullopt;
}

} // namespace

Json JsonDecoder::parseValue(const QString &text)
{
    return configParseValue(text, 0);
}

namespace {

// A quoted text that ends where it should: every inner quote is escaped, the last one is not.
bool isClosedText(const QString &t)
{
    if (t.size() < 2 || !t.startsWith(u'"') || !t.endsWith(u'"'))
        return false;
    int backslashes = 0;
    for (qsizetype i = 1; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // The first unescaped quote after the opening one decides: in "a"b" it comes before the
        // end, so the text is not closed.
        if (c == u'"' && backslashes % 2 == 0)
            return i == t.size() - 1;
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return false;
}

// Brackets nest and close in order, outside texts, and no text is left open.
bool isBalanced(const QString &t)
{
    // Used as a stack of the brackets still open. In [{]} the ] meets { on top, which a plain
    // depth count would not notice.
    QString open;
    bool inText = false;
    int backslashes = 0;
    for (const QChar c : t) {
        if (c == u'"' && backslashes % 2 == 0) {
            inText = !inText;
        } else if (!inText) {
            if (c == u'{' || c == u'[') {
                open.append(c);
            } else if (c == u'}' || c == u']') {
                if (open.isEmpty() || open.back() != (c == u'}' ? u'{' : u'['))
                    return false;
                open.chop(1);
            }
        }
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return !inText && open.isEmpty();
}

bool isWholeValue(const QString &text, int depth)
{
    const QString t = text.trimmed();
    if (t == u"null" || t == u"true" || t == u"false" || t == u"NaN" || t == u"Infinity" || t == u"-Infinity")
        return true;
    if (t.startsWith(u'"'))
        return isClosedText(t);
    const bool object = t.startsWith(u'{');
    if (object || t.startsWith(u'[')) {
        // The depth limit is the one configParseNested applies, so a text the reader would partly
        // replace with null is not called whole. Balance is checked before splitting because
        // splitTopLevel counts brackets without matching their kinds.
        if (depth > merrow::kJsonMaxDepth || !t.endsWith(object ? u'}' : u']') || !isBalanced(t))
            return false;
        const QString body = t.mid(1, t.size() - 2).trimmed();
        if (body.isEmpty())
            return true;
        const QStringList parts = JsonDecoder::splitTopLevel(body);
        // A comma with nothing after it is cut off or damaged.
        if (body.endsWith(u','))
            return false;
        for (const QString &part : parts) {
            if (!object) {
                if (!isWholeValue(part, depth + 1))
                    return false;
                continue;
            }
            const qsizetype colon = part.indexOf(u':');
            // The colon is found as the reader finds it. A key that itself contains a colon is cut
            // inside its quotes, so its left part is not a closed text and the whole is refused.
            if (colon < 0 || !isClosedText(part.left(colon).trimmed()) || !isWholeValue(part.mid(colon + 1), depth + 1))
                return false;
        }
        return true;
    }
    return lenient::parseInt(t) || lenient::parseReal(t);
}

} // namespace

bool JsonDecoder::isWhole(const QString &text)
{
    // The leading brace is required here because isWholeValue alone would also accept a list, a
    // number or a quoted text. Depth starts at 1, as in parse, so both reach the limit at the same
    // level.
    return text.trimmed().startsWith(u'{') && isWholeValue(text, 1);
}

std::optional<Json> JsonDecoder::parse(const QString &text)
{
    return configParseNested(text, 1);
}

} // namespace kds
