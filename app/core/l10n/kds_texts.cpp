#include "core/l10n/kds_texts.h"

#include <QJSEngine>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
// The engine keeps the installed object under this property: one per engine, no global.
constexpr const char *kTextsProperty = "_kdsTexts";

QString argumentText(const QVariant &value)
{
    // QML hands numbers over as doubles; a whole number is shown like an integer.
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
    }
    return value.toString();
}
} // namespace

KdsTexts::KdsTexts(const QLocale &deviceLocale, QObject *parent)
    : QObject(parent)
    , m_deviceLocale(deviceLocale)
    , m_locale(KdsLocaleHelper::resolve(std::nullopt, deviceLocale))
    , m_table(&KdsLocalizations::lookup(m_locale))
{
    // Owned by C++ (its creator or its parent); the QML engine must never collect it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void KdsTexts::install(QQmlEngine *engine, KdsTexts *texts)
{
    engine->setProperty(kTextsProperty, QVariant::fromValue(static_cast<QObject *>(texts)));
}

KdsTexts *KdsTexts::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (auto *installed = qobject_cast<KdsTexts *>(qmlEngine->property(kTextsProperty).value<QObject *>()))
        return installed;
    return new KdsTexts(QLocale::system(), qmlEngine);
}

void KdsTexts::setLangset(const QString &langset)
{
    m_langset = langset;
    const KdsLocale locale = KdsLocaleHelper::resolve(KdsLocaleHelper::fromLangset(langset), m_deviceLocale);
    // A loaded table is kept until the locale itself changes.
    if (locale == m_locale)
        return;
    m_locale = locale;
    m_table = &KdsLocalizations::lookup(m_locale);
    Q_EMIT localeChanged();
}

QString KdsTexts::text(const QString &key, const QVariantList &args) const
{
    QStringList texts;
    texts.reserve(args.size());
    for (const QVariant &arg : args)
        texts.append(argumentText(arg));
    return m_table->format(QStringView(key), texts);
}

QString KdsTexts::langsetLabel(const QVariant &value) const
{
    return KdsLocaleHelper::langsetLabel(value, m_table);
}

QStringList KdsTexts::langsetOptions()
{
    return KdsLocaleHelper::langsetOptions();
}

QStringList KdsTexts::langsetLabels() const
{
    QStringList labels;
    for (const QString &option : KdsLocaleHelper::langsetOptions())
        labels.append(KdsLocaleHelper::langsetDisplayName(option, m_table));
    return labels;
}

QJSValue KdsTexts::lookupFunction()
{
    QJSEngine *engine = qjsEngine(this);
    if (!engine)
        return QJSValue();
    if (m_lookupEngine != engine) {
        m_lookup = engine->toScriptValue(static_cast<QObject *>(this)).property(u"text"_s);
        m_lookupEngine = engine;
    }
    return m_lookup;
}

} // namespace kds
