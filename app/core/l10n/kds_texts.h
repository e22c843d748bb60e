#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_localizations.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class QJSEngine;

namespace kds {

// The display's current locale and its text table: the one place where screens read their texts.
// The shell creates it once, feeds it the configured language (setLangset) and hands it to the QML
// engine (install) and to the controllers. Whenever the locale changes it emits localeChanged, so that
// controllers rebuild their texts and every QML binding that reads `Texts.t(...)` is evaluated again:
//   Button { text: Texts.t("cancel") }
//   Label { text: Texts.t("kds_wait_minutes", [minutes]) }
class KDS_APP_EXPORT KdsTexts : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    // "zh", "zh_Hant", "en", ...
    Q_PROPERTY(QString locale READ localeCode NOTIFY localeChanged)
    // The lookup function t(key[, args]); a property, so that a binding that calls it depends on the locale.
    Q_PROPERTY(QJSValue t READ lookupFunction NOTIFY localeChanged)
    // The option values of the language pickers and their labels in the current locale.
    Q_PROPERTY(QStringList langsetOptions READ langsetOptions CONSTANT)
    Q_PROPERTY(QStringList langsetLabels READ langsetLabels NOTIFY localeChanged)

public:
    // Follows `deviceLocale` until a language is configured. Takes arguments on purpose: Qt 6.4 builds
    // a default-constructible singleton itself instead of calling create().
    explicit KdsTexts(const QLocale &deviceLocale, QObject *parent = nullptr);

    // Makes `texts` the `Texts` singleton of the engine's QML (it stays owned by the caller).
    static void install(QQmlEngine *engine, KdsTexts *texts);
    // Called by the QML engine: the installed object, or one of its own that follows the device locale.
    static KdsTexts *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // The configured language (`langset` of the device configuration); empty follows the device.
    void setLangset(const QString &langset);
    const QString &langset() const { return m_langset; }

    const KdsLocale &locale() const { return m_locale; }
    QString localeCode() const { return m_locale.code(); }
    // The table of the current locale; valid until the locale changes.
    const KdsLocalizations &current() const { return *m_table; }

    // The text of a key, or the message formatted with args (integral numbers in plain decimal).
    Q_INVOKABLE QString text(const QString &key, const QVariantList &args = {}) const;
    Q_INVOKABLE QString langsetLabel(const QVariant &value) const;
    static QStringList langsetOptions();
    QStringList langsetLabels() const;

Q_SIGNALS:
    void localeChanged();

private:
    QJSValue lookupFunction();

    QLocale m_deviceLocale;
    QString m_langset;
    KdsLocale m_locale;
    const KdsLocalizations *m_table = nullptr;
    QJSValue m_lookup;
    QPointer<QJSEngine> m_lookupEngine;
};

} // namespace kds
