#pragma once

#include "core/app_export.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

// The placeholders of the spoken templates, in the order the voice settings offer them.
enum class VoicePlaceholder {
    tableName,
    channelName,
    orderNo,
    personNum,
    queueNo,
    queueName,
    time,
    deskArea,
    remark,
    itemName,
    callTarget,
    orderLabel,
    mealNo,
    serial,
    urgeCount,
    staffName,
    timeoutCount,
    timeoutSubject,
};

struct VoicePlaceholderInfo
{
    VoicePlaceholder value;
    QString key; // the value's name, as written in a template
    QString label; // the chip's caption
    QString example; // the chip's tooltip example
    // The variables tried in order for this placeholder (callTarget: the call number, else the table).
    QStringList fallbackKeys;
};

KDS_APP_EXPORT const QList<VoicePlaceholderInfo> &allVoicePlaceholders();
KDS_APP_EXPORT const VoicePlaceholderInfo &info(VoicePlaceholder placeholder);
// The placeholder whose key equals the text exactly, nothing otherwise.
KDS_APP_EXPORT std::optional<VoicePlaceholder> voicePlaceholderFromKey(const QString &key);
KDS_APP_EXPORT QStringList fallbackKeys(VoicePlaceholder placeholder);
// "VoicePlaceholder.tableName", ...
KDS_APP_EXPORT QString textForm(VoicePlaceholder placeholder);
// How a template writes it: "${tableName}".
KDS_APP_EXPORT QString placeholderText(VoicePlaceholder placeholder);

// The values a template is filled from, by variable key.
using VoiceVariables = QMap<QString, QString>;

// One piece of a template: literal text, or a placeholder with its alternative keys in order (the keys as
// written, trimmed, without empty ones). A placeholder is "${...}" or "{...}" holding ASCII letters, digits,
// "_", "|", spaces and tabs only; any other brace text is literal.
struct VoiceTemplatePart
{
    QString text; // the part exactly as written
    bool isPlaceholder = false;
    QStringList keys;
    bool operator==(const VoiceTemplatePart &) const = default;
};

// The template cut into literal text and placeholders, left to right.
KDS_APP_EXPORT QList<VoiceTemplatePart> parseVoiceTemplate(const QString &voiceTemplate);

// The value a placeholder's keys give: for each key in order its fallback keys (or the key itself when it
// is not a placeholder key), the first one present with a non-empty value.
KDS_APP_EXPORT std::optional<QString> resolvePlaceholder(const QStringList &keys, const VoiceVariables &vars);

// Fills every placeholder in one pass (a value is never filled again). When a placeholder came out empty,
// the separators left behind are tidied: runs of 、，,;； become one "，", and leading and trailing runs of
// whitespace and 、，,;；:：.。| are removed.
KDS_APP_EXPORT QString replaceVoicePlaceholders(const QString &voiceTemplate, const VoiceVariables &vars);

// The variables with `time` added as the local "HH:mm" of now, unless they already hold it (even empty).
KDS_APP_EXPORT VoiceVariables withCurrentTime(VoiceVariables vars, const QDateTime &now);

// A call number as it is spoken in Chinese: trimmed, spaces dropped, every digit (ASCII or full-width) as
// its Chinese digit (〇一二…九), anything else as it is.
KDS_APP_EXPORT QString spellCallNoForSpeech(const QString &number);

} // namespace kds
