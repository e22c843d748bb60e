#include "core/theme/app_settings.h"

namespace kds {

QString readAppVersion()
{
    return QStringLiteral("1.0.3");
}

QString appDisplayName()
{
    return QStringLiteral("Vazzik辅助收银");
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSettings(AppSettings)
{
    co_return true;
}

SettingsNotifier::SettingsNotifier(std::unique_ptr<SettingsRepository> repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository ? std::move(repository) : std::make_unique<SettingsRepositoryImpl>())
{ }

SettingsNotifier::~SettingsNotifier() = default;

QCoro::Task<void> SettingsNotifier::setThemeColorId(QString id)
{
    if (id == m_state.themeColorId)
        co_return;
    m_state = m_state.withThemeColorId(id);
    Q_EMIT changed();
    const AppSettings saved = m_state;
    co_await m_repository->saveSettings(saved);
}

} // namespace kds
