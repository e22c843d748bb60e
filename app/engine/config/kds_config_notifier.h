#pragma once

#include "core/app_export.h"
#include "engine/config/template_picture_checks.h"
#include "records/kds_config.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QSizeF>
#include <functional>
#include <optional>

namespace merrow {
class Clock;
class DeviceInfoSource;
class PreferencesStore;
class ProtectedStore;
} // namespace merrow

namespace kds {

struct KdsGridLayout;

// The outcome of a configuration change. A failed read (a wrongly typed value) changes nothing; a
// failed store leaves the new state in place (updateConfigStored: the stored one).
struct KdsConfigResult
{
    enum class Failure { none, invalidValue, storage };
    Failure failure = Failure::none;
    QString error;

    bool ok() const { return failure == Failure::none; }
    explicit operator bool() const { return ok(); }
};

// Owns the device configuration for the whole life of the process: loads the settings file at
// construction, fills in screen-adaptive defaults on a device that has none, settles the device id and
// description, and saves the whole record after every change as one text under "kds_config".
class KDS_APP_EXPORT KdsConfigNotifier : public QObject
{
    Q_OBJECT
public:
    static inline const char *const configKey = "kds_config";
    static inline const char *const fallbackDeviceIdKey = "fallback_device_id";
    // A settings text that could not be read is kept here before the defaults take over.
    static inline const char *const unreadableConfigKey = "kds_config_unreadable";
    // Marks a SAVED_PASSWORD value held in protected form (base64 of the protected bytes follows).
    static inline const char *const protectedPasswordPrefix = "protected:v1:";

    // The logical size of the current screen, nothing when unknown.
    using ScreenSize = std::function<std::optional<QSizeF>()>;
    struct Hooks
    {
        ScreenSize screenSize; // the first display's size unless given
    };

    KdsConfigNotifier(merrow::PreferencesStore &preferences, merrow::ProtectedStore &protectedStore,
                      merrow::Clock &clock, merrow::DeviceInfoSource &deviceInfo, Hooks hooks = {},
                      QObject *parent = nullptr);
    ~KdsConfigNotifier() override;

    const KdsConfig &state() const { return m_state; }
    // Replaces the record as a whole; emits changed() when it differs. The pictures of new ticket templates are
    // held to the limits as far as known at once and checked aside; the state takes their results when that
    // ends (changed() again, and saved again when it was saved meanwhile).
    void setState(KdsConfig config);
    // Whether pictures of the templates are still being checked.
    bool checkingPictures() const { return m_pictures.checking(); }

    // Replaces the state, then saves.
    [[nodiscard]] merrow::Task<KdsConfigResult> updateConfig(KdsConfig config);
    // Saves the record, then makes it the state: a refused write leaves the state as stored, so what is in
    // effect (the ticket templates) is never what a restart would lose.
    [[nodiscard]] merrow::Task<KdsConfigResult> updateConfigStored(KdsConfig config);
    // Edits the current record in place and saves it; the edit runs at the call:
    //   co_await config.edit([](KdsConfig &c) { c.bgBlack = true; });
    // An edit that reads a value by a setting's own rule (KdsConfig::withEntries) and meets one of the wrong
    // type fails with invalidValue and changes nothing.
    [[nodiscard]] merrow::Task<KdsConfigResult> edit(std::function<void(KdsConfig &)> change);
    // Back to the initial record with the screen's grid defaults; the device id is settled again.
    [[nodiscard]] merrow::Task<KdsConfigResult> resetConfig();

    // The settings text of a record (SAVED_PASSWORD protected) and the record a settings text holds.
    QString settingsText(const KdsConfig &config);
    // Trims and keeps the first 16 characters.
    static QString normalizeDeviceId(const QString &id);
    // The grid of the current screen: what a grid setting that cannot be read falls back to.
    KdsGridLayout gridLayout() const;

Q_SIGNALS:
    void changed();

private:
    void applyGridDefaults();
    void loadFromPrefs();
    // Reads a stored settings text into the state; what is wrong with it, empty when it was read.
    QString readSettingsText(const QString &text);
    void keepUnreadable(const QString &text, const QString &problem);
    void initDeviceId();
    [[nodiscard]] merrow::Task<void> collectDeviceInfo();
    QString fallbackDeviceId();
    KdsConfigResult save();
    void saveDetached();
    // The templates' text held to the limits as far as known: into the state, and the new refusals logged.
    void holdTemplatePictures(QString &text);
    void picturesChecked();
    QString protectPassword(const QString &password);
    QString unprotectPassword(const QString &stored);

    merrow::PreferencesStore &m_preferences;
    merrow::ProtectedStore &m_protectedStore;
    merrow::Clock &m_clock;
    merrow::DeviceInfoSource &m_deviceInfo;
    Hooks m_hooks;
    KdsConfig m_state;
    TemplatePictureChecks m_pictures;
    QString m_templateSource; // the templates' text as it came, before its pictures were held to the limits
    QStringList m_refusedPictures; // the refusals of that text logged already
    bool m_savedWhileChecking = false;
};

} // namespace kds
