/*
 * Turns a configured language or the device locale into the locale the texts are shown in, and
 * supplies the values and labels of the language pickers. A configured language goes through
 * fromLangset, whose empty result makes resolve use the device locale instead. The outcome of
 * resolve is a locale that KdsLocalizations has a table for. Two constant tables back the
 * conversions, one from langset to locale code and one from locale code to display name, so a code
 * must be spelled alike in both.
 */
#include "core/l10n/kds_locale_helper.h"

#include "core/l10n/kds_localizations.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The configured language codes and the locale code of each, in table order.
const QList<std::pair<QString, QString>> &langsetToCode()
{
    static const QList<std::pair<QString, QString>> table{
        {u"zh-cmn-Hans"_s, u"zh"_s}, {u"zh-cmn-Hant"_s, u"zh_Hant"_s},
        {u"en-GB"_s, u"en"_s},       {u"ja-JP"_s, u"ja"_s},
        {u"ko-KR"_s, u"ko"_s},       {u"ru-RU"_s, u"ru"_s},
        {u"th-TH"_s, u"th"_s},       {u"vi-VN"_s, u"vi"_s},
        {u"ar-SA"_s, u"ar"_s},       {u"de-DE"_s, u"de"_s},
        {u"fr-FR"_s, u"fr"_s},       {u"pt-BR"_s, u"pt"_s},
        {u"tr-TR"_s, u"tr"_s},       {u"es-ES"_s, u"es"_s},
        {u"it-IT"_s, u"it"_s},
    };
    return table;
}

// Each locale code and the language's own name, in table order.
const QList<std::pair<QString, QString>> &nativeNames()
{
    static const QList<std::pair<QString, QString>> table{
        {u"zh"_s, u"简体中文"_s}, {u"zh_Hant"_s, u"繁體中文"_s}, {u"en"_s, u"English"_s},  {u"ja"_s, u"日本語"_s},
        {u"ko"_s, u"한국어"_s},   {u"ru"_s, u"Русский"_s},       {u"th"_s, u"ไทย"_s},      {u"vi"_s, u"Tiếng Việt"_s},
        {u"ar"_s, u"العربية"_s},  {u"de"_s, u"Deutsch"_s},       {u"fr"_s, u"Français"_s}, {u"pt"_s, u"Português"_s},
        {u"tr"_s, u"Türkçe"_s},   {u"es"_s, u"Español"_s},       {u"it"_s, u"Italiano"_s},
    };
    return table;
}

// A linear scan with exact, case-sensitive matching; the first match wins.
std::optional<QString> lookup(const QList<std::pair<QString, QString>> &table, const QString &key)
{
    for (const auto &[from, to] : table) {
        if (from == key)
            return to;
    }
    return std::nullopt;
}

} // namespace

// The result has the spelling of the codes in both tables above, so a country must stay out of it:
// "zh_Hant_TW" would match no entry.
QString KdsLocale::code() const
{
    return scriptCode.isEmpty() ? languageCode : languageCode + u'_' + scriptCode;
}

QString KdsLocale::toString() const
{
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty())
        parts.append(scriptCode);
    if (!countryCode.isEmpty())
        parts.append(countryCode);
    return parts.join(u'_');
}

KdsLocale KdsLocale::fromQLocale(const QLocale &locale)
{
    KdsLocale result;
    result.languageCode = QLocale::languageToCode(locale.language());
    if (locale.script() != QLocale::AnyScript)
        result.scriptCode = QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        result.countryCode = QLocale::territoryToCode(locale.territory());
    return result;
}

// Empty codes become AnyScript and AnyTerritory, which leaves the choice of script and territory
// to QLocale.
QLocale KdsLocale::toQLocale() const
{
    const QLocale::Language language = QLocale::codeToLanguage(languageCode);
    const QLocale::Script script = scriptCode.isEmpty() ? QLocale::AnyScript : QLocale::codeToScript(scriptCode);
    const QLocale::Territory territory =
        countryCode.isEmpty() ? QLocale::AnyTerritory : QLocale::codeToTerritory(countryCode);
    return QLocale(language, script, territory);
}

std::optional<KdsLocale> KdsLocaleHelper::fromLangset(const QString &langset)
{
    if (langset.isEmpty())
        return std::nullopt;
    std::optional<QString> code = lookup(langsetToCode(), langset);
    // For example "en-US" is not in the table, but its prefix "en" has a native name and becomes
    // the code. "nl-NL" leaves the code unset, and parseLocale turns that into zh. Only an empty
    // langset yields no locale.
    if (!code && langset.contains(u'-')) {
        const QString prefix = langset.section(u'-', 0, 0);
        if (lookup(nativeNames(), prefix))
            code = prefix;
    }
    return parseLocale(code);
}

KdsLocale KdsLocaleHelper::parseLocale(const std::optional<QString> &code)
{
    const QString trimmed = code ? code->trimmed() : QString();
    if (trimmed.isEmpty())
        return KdsLocale{u"zh"_s, {}, {}};
    const QStringList parts = trimmed.split(u'_');
    // The second part is taken as the script whatever it holds, so "zh_Hant_TW" gives zh with Hant
    // and drops TW. The empty second part of "zh_" counts as no script.
    if (parts.size() >= 2 && !parts.at(1).isEmpty())
        return KdsLocale{parts.at(0), parts.at(1), {}};
    return KdsLocale{parts.at(0), {}, {}};
}

QString KdsLocaleHelper::toLangset(const QString &code)
{
    for (const auto &[langset, localeCode] : langsetToCode()) {
        if (localeCode == code)
            return langset;
    }
    return code;
}

QStringList KdsLocaleHelper::languageCodes()
{
    QStringList codes;
    for (const KdsLocale &locale : KdsLocalizations::supportedLocales()) {
        const QString code = locale.code();
        if (!codes.contains(code))
            codes.append(code);
    }
    return codes;
}

QStringList KdsLocaleHelper::langsetOptions()
{
    // The empty text comes first and stands for following the system. KdsTexts::langsetLabels
    // walks this same list, so values and labels match by position.
    QStringList options{QString()};
    for (const QString &code : languageCodes())
        options.append(toLangset(code));
    return options;
}

QString KdsLocaleHelper::langsetLabel(const QVariant &value, const KdsLocalizations *texts)
{
    const QString text = value.isNull() || !value.isValid() ? QString() : value.toString();
    return langsetDisplayName(text, texts);
}

QString KdsLocaleHelper::langsetDisplayName(const QString &langset, const KdsLocalizations *texts)
{
    if (langset.isEmpty())
        return followSystemLabel(texts);
    // The table goes first because the hyphen rule alone would cut "zh-cmn-Hant" to "zh" and label
    // it as Simplified Chinese. "en-US" is cut to "en" and shown as English; a code without a
    // native name is shown as it stands.
    std::optional<QString> code = lookup(langsetToCode(), langset);
    if (!code)
        code = langset.contains(u'-') ? langset.section(u'-', 0, 0) : langset;
    return displayName(*code);
}

QString KdsLocaleHelper::displayName(const QString &code)
{
    return lookup(nativeNames(), code).value_or(code);
}

QString KdsLocaleHelper::followSystemLabel(const KdsLocalizations *texts)
{
    return texts ? texts->text(tk::follow_system_default) : u"Follow System (Default)"_s;
}

KdsLocale KdsLocaleHelper::resolve(const std::optional<KdsLocale> &requested, const QLocale &deviceLocale)
{
    const KdsLocale wanted = requested ? *requested : KdsLocale::fromQLocale(deviceLocale);
    // Traditional Chinese must be tested before isSupported, which looks at the language code
    // alone and would let the next branch drop the script.
    if (wanted.languageCode == u"zh"_s && wanted.scriptCode == u"Hant"_s)
        return KdsLocale{u"zh"_s, u"Hant"_s, {}};
    if (KdsLocalizations::isSupported(wanted))
        return KdsLocale{wanted.languageCode, {}, {}};
    return KdsLocale{u"zh"_s, {}, {}};
}

} // namespace kds
