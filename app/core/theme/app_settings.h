#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace kds {

// The application version that the cashier link, the login, the about screen and the crash files
// report: the build's one version (kds_version.h), "1.0.3".
KDS_APP_EXPORT QString readAppVersion();
// The application's display name: "Vazzik辅助收银" (the privacy policy's "{appName}", the crash record).
KDS_APP_EXPORT QString appDisplayName();

// The application's own settings. Only the theme colour is used; it lives in memory, so every start
// begins with orange.
struct AppSettings
{
    QString themeColorId = QStringLiteral("orange");

    AppSettings withThemeColorId(const QString &id) const
    {
        AppSettings copy = *this;
        copy.themeColorId = id;
        return copy;
    }
    bool operator==(const AppSettings &) const = default;
};

// Where the settings would be saved; the application's implementation keeps nothing.
class KDS_APP_EXPORT SettingsRepository
{
public:
    virtual ~SettingsRepository() = default;
    // True when saved.
    [[nodiscard]] virtual QCoro::Task<bool> saveSettings(AppSettings settings) = 0;
};

class KDS_APP_EXPORT SettingsRepositoryImpl final : public SettingsRepository
{
public:
    [[nodiscard]] QCoro::Task<bool> saveSettings(AppSettings settings) override;
};

// Holds the application settings for the process; the theme follows it.
class KDS_APP_EXPORT SettingsNotifier : public QObject
{
    Q_OBJECT
public:
    explicit SettingsNotifier(std::unique_ptr<SettingsRepository> repository = nullptr, QObject *parent = nullptr);
    ~SettingsNotifier() override;

    const AppSettings &state() const { return m_state; }

    // The colour picker's choice: publishes the new settings at once, then hands them to the repository
    // (whose answer nobody needs). The same id again changes nothing and saves nothing.
    [[nodiscard]] QCoro::Task<void> setThemeColorId(QString id);

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<SettingsRepository> m_repository;
    AppSettings m_state;
};

} // namespace kds
