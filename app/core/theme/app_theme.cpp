/*
 * Turns the chosen preset id into a colour scheme and gives QML one theme object. follow runs at
 * construction and on each settings change. install leaves the theme in an engine property that
 * create reads back, so it has to run before QML first uses the singleton.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_settings.h"
#include "core/theme/theme_color_presets.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
constexpr const char *kThemeProperty = "_kdsTheme";
} // namespace

AppTheme::AppTheme(SettingsNotifier *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Keeps the QML garbage collector from deleting an object that C++ owns.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    if (m_settings)
        connect(m_settings, &SettingsNotifier::changed, this, &AppTheme::follow);
    follow();
}

void AppTheme::follow()
{
    // Without settings, or once the QPointer has been cleared, the id falls back to the default,
    // "orange".
    const QString id = m_settings ? m_settings->state().themeColorId : AppSettings().themeColorId;
    const QRgb seed = ThemeColorPresets::colorOf(id);
    const bool recolour = seed != m_seed;
    // A new id with the same seed still emits changed, but keeps the scheme already built.
    if (id == m_themeColorId && !recolour)
        return;
    m_themeColorId = id;
    if (recolour) {
        m_seed = seed;
        m_scheme = LightColorScheme::fromSeed(seed);
    }
    Q_EMIT changed();
}

void AppTheme::install(QQmlEngine *engine, AppTheme *theme)
{
    registerIconFont();
    // Stored as a QObject pointer, the type create asks for before casting back.
    engine->setProperty(kThemeProperty, QVariant::fromValue(static_cast<QObject *>(theme)));
}

AppTheme *AppTheme::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    registerIconFont();
    if (auto *installed = qobject_cast<AppTheme *>(qmlEngine->property(kThemeProperty).value<QObject *>()))
        return installed;
    return new AppTheme(nullptr, qmlEngine);
}

QString AppTheme::iconFont()
{
    return u"Material Icons"_s;
}

void AppTheme::registerIconFont()
{
    static bool done = false;
    // Returning before done is set lets a later call register the font once a GUI application
    // exists.
    if (done || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    done = true;
    // Built into the resources when the build machine has the font. Where the system has the family
    // already, text takes the system's copy: a second one under the same name would only be held in memory
    // beside it.
    if (QFontDatabase::families().contains(iconFont()))
        return;
    const QString bundled = u":/qt/qml/Kds/assets/MaterialIcons-Regular.ttf"_s;
    if (QFile::exists(bundled))
        QFontDatabase::addApplicationFont(bundled);
}

QVariantList AppTheme::presets()
{
    // fromRgba keeps a preset's alpha, which QColor's plain QRgb constructor would ignore.
    QVariantList list;
    for (const ThemeColorPreset &preset : ThemeColorPresets::presets())
        list.append(
            QVariantMap{{u"id"_s, preset.id}, {u"name"_s, preset.name}, {u"color"_s, QColor::fromRgba(preset.color)}});
    return list;
}

} // namespace kds
