#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/session/kds_init_notifier.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>

namespace merrow {
class PreferencesStore;
class WindowUtils;
} // namespace merrow

namespace kds {

class DiskAlertNotifier;

class KdsConfigNotifier;

// The splash screen: shows the paced start-up progress, asks once per installation for consent to the
// privacy policy, then sends the display to mode selection (a kitchen display without a mode key) or
// to the login screen.
class KDS_APP_EXPORT KdsSplashController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY changed)
    Q_PROPERTY(bool showError READ showError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText NOTIFY changed)

public:
    static inline const QString consentKey = QStringLiteral("privacy_policy_agreed");
    static constexpr int kProgressBarWidth = 200;

    // Reads the policy asset with every "{appName}" replaced; throws when it cannot be read.
    using PolicyLoader = std::function<QString()>;

    // windowUtils: ends the application after the exit notice, or when the consent cannot be stored and the
    // user leaves.
    // diskAlert: the start-up disk check, started once the first screen is chosen.
    KdsSplashController(ScreenTools tools, KdsInitNotifier &init, merrow::PreferencesStore &preferences,
                        KdsConfigNotifier &config, merrow::WindowUtils &windowUtils, DiskAlertNotifier &diskAlert,
                        PolicyLoader loadPolicy = defaultPolicyLoader(), QObject *parent = nullptr);

    // The asset of the build, from the resources.
    static PolicyLoader defaultPolicyLoader();
    // The policy text with the application's name in place of every "{appName}".
    static QString policyWithName(const QString &text);

    QString title() const;
    bool showProgress() const;
    double progress() const;
    QString progressMessage() const;
    bool showError() const;
    QString errorText() const;
    QString retryText() const;

    // After the first frame: runs the progress display once.
    Q_INVOKABLE void start();
    // The retry button of the error state.
    Q_INVOKABLE void retry();

    bool navigationStarted() const { return m_navigationStarted; }

Q_SIGNALS:
    void changed();

private:
    void onStateChanged();
    [[nodiscard]] merrow::Task<void> checkConsent();
    // Stores the consent; when it cannot be stored, says so with a way to retry or to leave, and
    // completes with whether it was stored.
    [[nodiscard]] merrow::Task<bool> storeConsent();
    void continueToFirstScreen();

    ScreenTools m_tools;
    KdsInitNotifier &m_init;
    merrow::PreferencesStore &m_preferences;
    KdsConfigNotifier &m_config;
    merrow::WindowUtils &m_windowUtils;
    DiskAlertNotifier &m_diskAlert;
    PolicyLoader m_loadPolicy;
    bool m_started = false;
    bool m_navigationStarted = false;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
