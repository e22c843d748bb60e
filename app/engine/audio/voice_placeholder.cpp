/*
 * Fills the spoken templates and spells call numbers in Chinese. A template is cut into literal
 * and placeholder parts, each placeholder is resolved through its fallback keys against the
 * variables, and the joined text is tidied only if some placeholder stayed empty. The table of
 * placeholders drives both the lookup by key and the fallback lists. Apart from that table and the
 * patterns, built once on first use and then only read, no state is kept.
 */
#include "engine/audio/voice_placeholder.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

VoicePlaceholderInfo entry(VoicePlaceholder value, QString key, QString label, QString example,
                           QStringList fallbacks = {})
{
    // Without a list of its own a placeholder reads just the variable of its key. This has to come
    // before the return, which moves the key away.
    if (fallbacks.isEmpty())
        fallbacks = {key};
    return {value, std::move(key), std::move(label), std::move(example), std::move(fallbacks)};
}

const QRegularExpression &placeholderPattern()
{
    // The dollar sign is optional and the braces need at least one character, so "{}" stays
    // literal text.
    static const QRegularExpression pattern(u"\\$?\\{([A-Za-z0-9_| \\t]+)\\}"_s);
    return pattern;
}

// The separators a missing value leaves behind.
const QRegularExpression &separatorRun()
{
    // A single separator is left alone. Whitespace is not in the set, so two separators with a
    // space between them are not joined.
    static const QRegularExpression pattern(u"[、，,;；]{2,}"_s);
    return pattern;
}
const QRegularExpression &leadingRun()
{
    // The Unicode option lets \s match the full-width space of Chinese text as well as the ASCII
    // ones.
    static const QRegularExpression pattern(u"^[\\s、，,;；:：.。|]+"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}
const QRegularExpression &trailingRun()
{
    static const QRegularExpression pattern(u"[\\s、，,;；:：.。|]+$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

const QList<VoicePlaceholderInfo> &allVoicePlaceholders()
{
    using P = VoicePlaceholder;
    // The entries must stand in the order of the enum, because info() uses the enum value as the
    // index; one inserted out of place would give the wrong key and fallbacks for those after it.
    static const QList<VoicePlaceholderInfo> all = {
        entry(P::tableName, u"tableName"_s, u"桌台"_s, u"A12"_s),
        entry(P::channelName, u"channelName"_s, u"渠道"_s, u"饿了么"_s),
        entry(P::orderNo, u"orderNo"_s, u"订单号"_s, u"202608180012"_s),
        entry(P::personNum, u"personNum"_s, u"人数"_s, u"2"_s),
        entry(P::queueNo, u"queueNo"_s, u"取餐号"_s, u"018"_s),
        entry(P::queueName, u"queueName"_s, u"取餐名"_s, u"取餐"_s),
        entry(P::time, u"time"_s, u"时间"_s, u"12:30"_s),
        entry(P::deskArea, u"deskArea"_s, u"区域"_s, u"大厅"_s),
        entry(P::remark, u"remark"_s, u"备注"_s, u"少辣"_s),
        entry(P::itemName, u"itemName"_s, u"商品名"_s, u"宫保鸡丁"_s),
        entry(P::callTarget, u"callTarget"_s, u"取餐对象"_s, u"018"_s, {u"queueNo"_s, u"tableName"_s}),
        entry(P::orderLabel, u"orderLabel"_s, u"订单标识"_s, u"A12"_s,
              {u"orderLabel"_s, u"tableName"_s, u"mealNo"_s, u"serial"_s}),
        entry(P::mealNo, u"mealNo"_s, u"号牌"_s, u"018"_s),
        entry(P::serial, u"serial"_s, u"流水号"_s, u"001"_s),
        entry(P::urgeCount, u"urgeCount"_s, u"催菜次数"_s, u"2"_s),
        entry(P::staffName, u"staffName"_s, u"员工"_s, u"张三"_s),
        entry(P::timeoutCount, u"timeoutCount"_s, u"超时数量"_s, u"3"_s),
        entry(P::timeoutSubject, u"timeoutSubject"_s, u"超时主语"_s, u"有3个商品"_s,
              {u"timeoutSubject"_s, u"itemName"_s, u"tableName"_s}),
    };
    return all;
}

const VoicePlaceholderInfo &info(VoicePlaceholder placeholder)
{
    return allVoicePlaceholders().at(int(placeholder));
}

std::optional<VoicePlaceholder> voicePlaceholderFromKey(const QString &key)
{
    for (const VoicePlaceholderInfo &p : allVoicePlaceholders()) {
        if (p.key == key)
            return p.value;
    }
    return std::nullopt;
}

QStringList fallbackKeys(VoicePlaceholder placeholder)
{
    return info(placeholder).fallbackKeys;
}

QString textForm(VoicePlaceholder placeholder)
{
    return u"VoicePlaceholder."_s + info(placeholder).key;
}

QString placeholderText(VoicePlaceholder placeholder)
{
    return u"${"_s + info(placeholder).key + u'}';
}

// For example "请{queueNo | tableName}取餐" gives the literal "请", a placeholder with the keys
// queueNo and tableName, and the literal "取餐". Joining the texts of all parts gives the template
// back.
QList<VoiceTemplatePart> parseVoiceTemplate(const QString &voiceTemplate)
{
    QList<VoiceTemplatePart> parts;
    qsizetype at = 0;
    auto matches = placeholderPattern().globalMatch(voiceTemplate);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        if (m.capturedStart() > at)
            parts.append({voiceTemplate.mid(at, m.capturedStart() - at), false, {}});
        QStringList keys;
        for (const QString &piece : m.captured(1).split(u'|')) {
            const QString key = piece.trimmed();
            if (!key.isEmpty())
                keys.append(key);
        }
        // The key list may be empty, as for "{ | }"; such a part resolves to nothing and so counts
        // as an empty placeholder.
        parts.append({m.captured(0), true, keys});
        at = m.capturedEnd();
    }
    if (at < voiceTemplate.size())
        parts.append({voiceTemplate.mid(at), false, {}});
    return parts;
}

std::optional<QString> resolvePlaceholder(const QStringList &keys, const VoiceVariables &vars)
{
    for (const QString &key : keys) {
        const auto placeholder = voicePlaceholderFromKey(key);
        // A known key is replaced by its fallback list: callTarget reads queueNo, then tableName,
        // and a variable stored under "callTarget" itself is not looked at. An unknown key is
        // looked up as written, so callers can supply variables beyond the table.
        const QStringList candidates = placeholder ? fallbackKeys(*placeholder) : QStringList{key};
        for (const QString &candidate : candidates) {
            const auto it = vars.constFind(candidate);
            if (it != vars.cend() && !it->isEmpty())
                return *it;
        }
    }
    return std::nullopt;
}

QString replaceVoicePlaceholders(const QString &voiceTemplate, const VoiceVariables &vars)
{
    if (voiceTemplate.isEmpty())
        return voiceTemplate;
    QString filled;
    bool anyEmpty = false;
    for (const VoiceTemplatePart &part : parseVoiceTemplate(voiceTemplate)) {
        if (!part.isPlaceholder) {
            filled += part.text;
            continue;
        }
        const std::optional<QString> value = resolvePlaceholder(part.keys, vars);
        if (value)
            filled += *value;
        else
            anyEmpty = true;
    }
    // With every placeholder filled the text is returned as it is, so the template's own
    // punctuation, even doubled or trailing, survives.
    if (!anyEmpty)
        return filled;
    // For example "${tableName}，${itemName}，请取餐" with table A12 and no item name first becomes
    // "A12，，请取餐" and then "A12，请取餐". The tidying covers the whole text, filled-in values included.
    filled.replace(separatorRun(), u"，"_s);
    filled.remove(leadingRun());
    filled.remove(trailingRun());
    return filled;
}

VoiceVariables withCurrentTime(VoiceVariables vars, const QDateTime &now)
{
    if (!vars.contains(u"time"_s))
        vars.insert(u"time"_s, now.toLocalTime().toString(u"HH:mm"_s));
    return vars;
}

QString spellCallNoForSpeech(const QString &number)
{
    if (number.isEmpty())
        return number;
    static const QString digits = u"〇一二三四五六七八九"_s;
    QString spoken;
    for (const QChar c : number.trimmed()) {
        if (c == u' ')
            continue;
        // Both digit ranges are contiguous, so the distance from their zero is the index into the
        // Chinese digits: "A1２" is spoken as "A一二".
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            spoken += digits.at(u - '0');
        else if (u >= 0xFF10 && u <= 0xFF19)
            spoken += digits.at(u - 0xFF10);
        else
            spoken += c;
    }
    return spoken;
}

} // namespace kds
