#pragma once

#include "core/l10n/kds_localizations.h"

#include <QFile>
#include <QSet>
#include <QStringList>

// The locale files as they ship in the application's resources.
namespace l10ntest {

inline const QStringList &localeCodes()
{
    static const QStringList codes{"ar", "de", "en", "es", "fr", "it", "ja",     "ko",
                                   "pt", "ru", "th", "tr", "vi", "zh", "zh_Hant"};
    return codes;
}

// The locales that are neither Chinese nor English.
inline const QStringList &otherLocaleCodes()
{
    static const QStringList codes{"ar", "de", "es", "fr", "it", "ja", "ko", "pt", "ru", "th", "tr", "vi"};
    return codes;
}

inline QByteArray localeFile(const QString &code)
{
    QFile file(QStringLiteral(":/qt/qml/Kds/core/l10n/data/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline const kds::KdsLocalizations &table(const QString &code)
{
    return kds::KdsLocalizations::lookup(kds::KdsLocaleHelper::parseLocale(code));
}

} // namespace l10ntest
