#pragma once

#include "core/app_export.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace merrow {
class PreferencesStore;
}

namespace kds {

// The application version that the cashier link's envelope, the login request, the about screen and the crash
// files report: always "1.0.3", whatever the installed package says of itself (kds_version.h), since a
// cashier PC may decide by it. The operations screen shows the package's own label instead.
KDS_APP_EXPORT QString readAppVersion();
// The application's display name: "Vazzik辅助收银" (the privacy policy's "{appName}", the crash record).
KDS_APP_EXPORT QString appDisplayName();

// The application's own settings. Only the theme colour is used; the preferences keep it across starts
// (orange until a colour is chosen).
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

// Where the settings are kept.
class KDS_APP_EXPORT SettingsRepository
{
public:
    virtual ~SettingsRepository() = default;
    // What was saved before; nothing when nothing was.
    virtual std::optional<AppSettings> loadSettings() { return std::nullopt; }
    // True when saved.
    [[nodiscard]] virtual merrow::Task<bool> saveSettings(AppSettings settings) = 0;
};

// Keeps nothing: the settings of a process without preferences (tests, the screenshot tool).
class KDS_APP_EXPORT SettingsRepositoryImpl final : public SettingsRepository
{
public:
    [[nodiscard]] merrow::Task<bool> saveSettings(AppSettings settings) override;
};

// Keeps the theme colour in the preferences store, so the choice outlives a restart.
class KDS_APP_EXPORT PreferencesSettingsRepository final : public SettingsRepository
{
public:
    static inline const char *const themeColorKey = "app_theme_color_id";

    explicit PreferencesSettingsRepository(merrow::PreferencesStore &preferences);
    std::optional<AppSettings> loadSettings() override;
    [[nodiscard]] merrow::Task<bool> saveSettings(AppSettings settings) override;

private:
    merrow::PreferencesStore &m_preferences;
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
    [[nodiscard]] merrow::Task<void> setThemeColorId(QString id);

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<SettingsRepository> m_repository;
    AppSettings m_state;
};

} // namespace kds
