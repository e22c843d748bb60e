#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_locale_helper.h"
#include "core/l10n/kds_text_keys.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kds {

// Raised when a table is asked for a language that has none: a programming error, since locales are
// resolved against the supported list first.
class KDS_APP_EXPORT UnsupportedLocaleError : public std::runtime_error
{
public:
    explicit UnsupportedLocaleError(const KdsLocale &locale);
};

// The texts of every key in one locale. Tables are immutable; the fifteen tables of the supported
// locales are loaded from the resources on first use and kept for the life of the process.
//   texts.text(tk::print_job_empty)             -> "暂无打印任务"
//   texts.format(tk::kds_wait_minutes, 5)       -> "等5分"
class KDS_APP_EXPORT KdsLocalizations
{
public:
    // The table of a locale: zh with script Hant gives the Traditional Chinese table; otherwise the
    // language code alone decides (zh_TW gives Simplified Chinese, pt_PT Portuguese). Throws
    // UnsupportedLocaleError for a language outside the fourteen.
    static const KdsLocalizations &lookup(const KdsLocale &locale);
    // True when the language code is one of ar, de, en, es, fr, it, ja, ko, pt, ru, th, tr, vi, zh.
    static bool isSupported(const KdsLocale &locale);
    // ar, de, en, es, fr, it, ja, ko, pt, ru, th, tr, vi, zh, zh with script Hant.
    static const QList<KdsLocale> &supportedLocales();

    // A table from a locale file's JSON text. A key that the file lacks (or holds as a non-text) takes
    // the text of `parent`, or the key's own name when there is no parent. Used for the built-in tables
    // and by tests.
    static KdsLocalizations fromJson(const QString &localeCode, const QByteArray &json, const KdsLocalizations *parent);

    // "zh", "zh_Hant", "en", ...
    const QString &localeCode() const { return m_localeCode; }

    QString text(TextKey key) const { return m_texts.at(key.index); }

    template <int N, typename... Args> QString format(MessageKey<N> key, const Args &...args) const
    {
        static_assert(sizeof...(Args) == N, "a message takes exactly its number of arguments");
        return formatMessage(m_texts.at(key.index), {TextArg(args).text()...});
    }

    // By name, for keys that are built at run time (sys_model_name_<mode>) or come from QML. An unknown
    // key gives the key itself and a warning.
    QString text(QStringView key) const;
    QString format(QStringView key, const QStringList &args) const;

    // Replaces each {n} of the pattern with args[n] in one pass (an argument is never scanned again);
    // a placeholder without an argument stays as it is.
    static QString formatMessage(const QString &pattern, const QStringList &args);

private:
    KdsLocalizations(QString localeCode, QList<QString> texts);

    QString m_localeCode;
    QList<QString> m_texts; // indexed by key
};

} // namespace kds
