/*
 * Holds the application's settings and passes them to and from a repository. SettingsNotifier
 * loads once, when constructed; later changes go through setThemeColorId, which updates the state,
 * emits changed and then awaits the save.
 */
#include "core/theme/app_settings.h"

#include "merrow/platform/preferences_store.h"

namespace kds {

QString readAppVersion()
{
    return QStringLiteral("1.0.3");
}

QString appDisplayName()
{
    return QStringLiteral("Vazzik辅助收银");
}

merrow::Task<bool> SettingsRepositoryImpl::saveSettings(AppSettings)
{
    co_return true;
}

PreferencesSettingsRepository::PreferencesSettingsRepository(merrow::PreferencesStore &preferences)
    : m_preferences(preferences)
{ }

std::optional<AppSettings> PreferencesSettingsRepository::loadSettings()
{
    const std::optional<QString> id = m_preferences.getString(QLatin1String(themeColorKey));
    if (!id)
        return std::nullopt;
    // The stored id is taken as it stands, without a check that such a preset exists.
    return AppSettings().withThemeColorId(*id);
}

merrow::Task<bool> PreferencesSettingsRepository::saveSettings(AppSettings settings)
{
    co_return m_preferences.setString(QLatin1String(themeColorKey), settings.themeColorId);
}

// Loaded values are set without emitting changed, so a listener has to read state() once for
// itself.
SettingsNotifier::SettingsNotifier(std::unique_ptr<SettingsRepository> repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<SettingsRepositoryImpl>())
{
    if (std::optional<AppSettings> saved = m_repository->loadSettings())
        m_state = *saved;
}

SettingsNotifier::~SettingsNotifier() = default;

merrow::Task<void> SettingsNotifier::setThemeColorId(QString id)
{
    if (id == m_state.themeColorId)
        co_return;
    // Set before the signal, because slots such as AppTheme::follow read state() while it is
    // emitted.
    m_state = m_state.withThemeColorId(id);
    Q_EMIT changed();
    const AppSettings saved = m_state;
    co_await m_repository->saveSettings(saved);
}

} // namespace kds
