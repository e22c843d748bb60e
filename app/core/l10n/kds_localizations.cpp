/*
 * Loads the text table of each locale from a JSON resource and answers lookups by key, with or
 * without arguments. The first lookup of a locale builds its table after that of its parent, and
 * fromJson fills every gap from the parent, so a finished table has a text at each key index and
 * needs no fallback at read time. Keys given by name are turned into an index first, and
 * formatMessage then puts the arguments into the pattern.
 */
#include "core/l10n/kds_localizations.h"

#include "core/log/log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace kds {

Q_LOGGING_CATEGORY(lcL10n, "kds.l10n")

namespace {

// The languages that have a table, in the order of the supported-locale list.
const QStringList &tableLanguages()
{
    // This list decides both which languages count as supported and which appear in the pickers. A
    // new entry also needs its JSON resource and rows in both tables of the locale helper: without
    // a langset row its picker value would be the bare code, which fromLangset resolves to zh.
    static const QStringList languages{u"ar"_s, u"de"_s, u"en"_s, u"es"_s, u"fr"_s, u"it"_s, u"ja"_s,
                                       u"ko"_s, u"pt"_s, u"ru"_s, u"th"_s, u"tr"_s, u"vi"_s, u"zh"_s};
    return languages;
}

const QString kZhHant = u"zh_Hant"_s;

// The table a locale file falls back to for the keys it lacks: Traditional Chinese inherits from
// Simplified Chinese, every other locale shows English, and English shows the key's name.
QString parentCode(const QString &code)
{
    if (code == kZhHant)
        return u"zh"_s;
    if (code == u"en"_s)
        return QString();
    return u"en"_s;
}

// Tables are never erased and each is held by its own pointer, so the returned reference stays
// valid while other tables are added. KdsTexts relies on this by keeping a plain pointer.
const KdsLocalizations &builtInTable(const QString &code)
{
    static std::map<QString, std::unique_ptr<KdsLocalizations>> tables;
    if (auto it = tables.find(code); it != tables.end())
        return *it->second;
    const QString parent = parentCode(code);
    // The recursion ends at en, which has no parent. Loading zh_Hant therefore loads en, then zh,
    // then zh_Hant, and a key that both Chinese files lack shows the English text.
    const KdsLocalizations *parentTable = parent.isEmpty() ? nullptr : &builtInTable(parent);
    QFile file(u":/qt/qml/Kds/core/l10n/data/"_s + code + u".json"_s);
    // With a missing file the empty object makes every key fall back, without a format warning on
    // top.
    QByteArray json = "{}";
    if (file.open(QIODevice::ReadOnly))
        json = file.readAll();
    else
        Log::warning(u"[L10n] 语言文件缺失，使用回退文本"_s, Json{{"locale", code}});
    auto table = std::make_unique<KdsLocalizations>(KdsLocalizations::fromJson(code, json, parentTable));
    return *tables.emplace(code, std::move(table)).first->second;
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const KdsLocale &locale)
    : std::runtime_error(
        QString(u"KdsLocalizations.delegate failed to load unsupported locale \""_s + locale.toString()
                + u"\". This is likely an issue with the generator of the text tables: please report it with a "
                  "sample application that shows it and the generator's configuration."_s)
            .toStdString())
{ }

KdsLocalizations::KdsLocalizations(QString localeCode, QList<QString> texts)
    : m_localeCode(std::move(localeCode))
    , m_texts(std::move(texts))
{ }

const KdsLocalizations &KdsLocalizations::lookup(const KdsLocale &locale)
{
    // The script matters for Chinese alone and must be checked first, since the language test
    // below would also accept zh and return the Simplified table.
    if (locale.languageCode == u"zh"_s && locale.scriptCode == u"Hant"_s)
        return builtInTable(kZhHant);
    if (tableLanguages().contains(locale.languageCode))
        return builtInTable(locale.languageCode);
    throw UnsupportedLocaleError(locale);
}

bool KdsLocalizations::isSupported(const KdsLocale &locale)
{
    // This is the same list that lookup checks, so a locale accepted here does not make lookup
    // throw.
    return tableLanguages().contains(locale.languageCode);
}

const QList<KdsLocale> &KdsLocalizations::supportedLocales()
{
    static const QList<KdsLocale> locales = [] {
        QList<KdsLocale> list;
        for (const QString &language : tableLanguages())
            list.append(KdsLocale{language, {}, {}});
        list.append(KdsLocale{u"zh"_s, u"Hant"_s, {}});
        return list;
    }();
    return locales;
}

KdsLocalizations KdsLocalizations::fromJson(const QString &localeCode, const QByteArray &json,
                                            const KdsLocalizations *parent)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject())
        Log::warning(u"[L10n] 语言文件格式错误"_s, Json{{"locale", localeCode}, {"error", error.errorString()}});
    // A document that is not an object yields an empty one here, so the table is still built,
    // wholly from fallbacks.
    const QJsonObject object = document.object();
    QList<QString> texts;
    texts.reserve(tk::keyCount);
    int missing = 0;
    for (int i = 0; i < tk::keyCount; ++i) {
        const QJsonValue value = object.value(tk::keyName(i));
        if (value.isString()) {
            texts.append(value.toString());
            continue;
        }
        ++missing;
        // One text is appended per key in either case, so the list always ends with keyCount
        // entries in key order. The index access into the parent and in the text methods depends
        // on that.
        texts.append(parent ? parent->m_texts.at(i) : tk::keyName(i).toString());
    }
    if (missing > 0)
        Log::warning(u"[L10n] 语言文件缺少文本，使用回退文本"_s, Json{{"locale", localeCode}, {"missing", missing}});
    return KdsLocalizations(localeCode, std::move(texts));
}

QString KdsLocalizations::text(QStringView key) const
{
    const int index = tk::indexOf(key);
    if (index < 0) {
        qCWarning(lcL10n) << "unknown text key" << key;
        return key.toString();
    }
    return m_texts.at(index);
}

QString KdsLocalizations::format(QStringView key, const QStringList &args) const
{
    const int index = tk::indexOf(key);
    if (index < 0) {
        qCWarning(lcL10n) << "unknown text key" << key;
        return key.toString();
    }
    // A wrong number of arguments is only logged: surplus ones are ignored, and placeholders
    // without one stay visible in the text.
    if (args.size() != tk::keyArity(index))
        qCWarning(lcL10n) << "text key" << key << "takes" << tk::keyArity(index) << "arguments, given" << args.size();
    return formatMessage(m_texts.at(index), args);
}

QString KdsLocalizations::formatMessage(const QString &pattern, const QStringList &args)
{
    QString result;
    result.reserve(pattern.size() + 16);
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == u'{') {
            qsizetype j = i + 1;
            qsizetype index = 0;
            // At most four digits: longer runs are text, and the index cannot overflow.
            while (j < n && j - i <= 4 && pattern.at(j).unicode() >= u'0' && pattern.at(j).unicode() <= u'9') {
                index = index * 10 + (pattern.at(j).unicode() - u'0');
                ++j;
            }
            // With "a{0}b" and the argument "5", i is 1, j stops at 3 on the closing brace and
            // index is 0; "5" is appended and i moves to 4, giving "a5b". "{}" has no digit, and
            // "{12345}" has a fifth digit where the brace should be, so both are copied as text.
            if (j > i + 1 && j < n && pattern.at(j) == u'}' && index < args.size()) {
                result += args.at(index);
                i = j + 1;
                continue;
            }
        }
        // Only the one character is copied before scanning resumes, so in "{{0}" the first brace
        // stays and the second still opens a placeholder.
        result += c;
        ++i;
    }
    return result;
}

} // namespace kds
