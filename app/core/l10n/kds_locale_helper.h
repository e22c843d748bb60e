#pragma once

#include "core/app_export.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kds {

class KdsLocalizations;

// A locale as the text tables see it: a language code, and a script and a country code that may be empty.
struct KDS_APP_EXPORT KdsLocale
{
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    // "zh", or "zh_Hant" for a locale with a script code (the country plays no part).
    QString code() const;
    // The codes that are present, joined by underscores: "zh_Hant_TW", "pt_BR", "nl".
    QString toString() const;

    // The language, script and territory codes of a platform locale ("zh_TW" gives zh, Hant, TW).
    static KdsLocale fromQLocale(const QLocale &locale);
    // The platform locale that matches, for number and date formatting.
    QLocale toQLocale() const;

    bool operator==(const KdsLocale &) const = default;
};

// Conversion between the language stored in the device configuration (`langset`, e.g. "zh-cmn-Hant")
// and a locale of the text tables, and the labels of the language pickers. Pure functions, no state.
class KDS_APP_EXPORT KdsLocaleHelper
{
public:
    // The locale that a configured language asks for; nothing for the empty text (follow the system).
    // A langset outside the table whose part before the first hyphen is a known code gives that code;
    // anything else gives zh.
    static std::optional<KdsLocale> fromLangset(const QString &langset);
    // "zh_Hant" gives zh with script Hant; absent or blank gives zh; parts after the second are ignored.
    static KdsLocale parseLocale(const std::optional<QString> &code);
    // The first langset of the table for a locale code, or the code itself.
    static QString toLangset(const QString &code);
    // The codes of the supported locales in their order: ar, de, en, ..., zh, zh_Hant.
    static QStringList languageCodes();
    // The picker's option values: "" (follow the system) and one langset per supported locale.
    static QStringList langsetOptions();
    // A picker's label for an option value of any type (absent counts as the empty text).
    // `texts` is the table of the screen that shows the picker, or null before the first screen exists.
    static QString langsetLabel(const QVariant &value, const KdsLocalizations *texts);
    static QString langsetDisplayName(const QString &langset, const KdsLocalizations *texts);
    // The language's own name for a locale code, or the code itself.
    static QString displayName(const QString &code);
    // The label of the follow-the-system option: the text of follow_system_default in the screen's
    // locale, or a fixed English text when no screen exists yet.
    static QString followSystemLabel(const KdsLocalizations *texts);

    // The supported locale that the display uses: the requested one (from the configured language)
    // when there is one, else the device's own locale resolved against the supported list, where an
    // unsupported language falls back to Simplified Chinese. A requested zh with script Hant gives
    // zh_Hant; any other zh gives zh.
    static KdsLocale resolve(const std::optional<KdsLocale> &requested, const QLocale &deviceLocale);
};

} // namespace kds
