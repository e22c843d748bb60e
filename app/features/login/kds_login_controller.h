#pragma once

#include "core/app_export.h"
#include "core/l10n/screen_texts.h"
#include "core/router/screen_tools.h"
#include "core/theme/app_settings.h"
#include "features/login/kds_login_dialogs.h"
#include "features/login/kds_update_gate.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace merrow {
class Clock;
class PreferencesStore;
class WindowUtils;
} // namespace merrow

namespace kds {

class CashierCommands;
class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsLoginSession;
class KdsStateNotifier;
struct KdsConnectionState;

// What the login asks of the display beyond the link: this device's own address, the loads after a login
// and the printer check. The composition gives the application's; tests give their own.
class KDS_APP_EXPORT KdsLoginServices
{
public:
    virtual ~KdsLoginServices() = default;
    // This device's main IPv4 address; nothing when none is found.
    [[nodiscard]] virtual merrow::Task<std::optional<QString>> mainIp() = 0;
    // The order engine's load after a login: local printers, then all the cashier's data.
    [[nodiscard]] virtual merrow::Task<void> loadAfterLogin() = 0;
    // The printer self-check after a kitchen display's login, started without waiting.
    virtual void checkPrintersAfterLogin() = 0;
};

// What the login screen works with. Everything outlives the screen but the dialogs, which the screen
// shares.
struct KdsLoginDeps
{
    ScreenTools tools;
    std::shared_ptr<KdsLoginDialogs> dialogs;
    KdsConfigNotifier &config;
    KdsStateNotifier &state; // read: the clock difference and the staff a login stored
    KdsConnectionNotifier &connection;
    KdsLoginSession &session; // what a successful login stores
    CashierCommands &ws;
    merrow::PreferencesStore &preferences;
    merrow::Clock &clock;
    merrow::WindowUtils &windowUtils;
    mdns::MdnsScanner &scanner;
    merrow::AppUpdater &updater;
    std::shared_ptr<KdsLoginServices> services;
    QString appVersion = readAppVersion(); // what LOGIN tells the cashier PC
};

// The login screen's own texts.
class KDS_APP_EXPORT KdsLoginLabels : public ScreenTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the login screen")
    Q_PROPERTY(QString addressHint MEMBER addressHint NOTIFY changed)
    Q_PROPERTY(QString exitProgram MEMBER exitProgram NOTIFY changed)
    Q_PROPERTY(QString interfaceLanguage MEMBER interfaceLanguage NOTIFY changed)
    Q_PROPERTY(QString lanDetectTooltip MEMBER lanDetectTooltip NOTIFY changed)
    Q_PROPERTY(QString login MEMBER login NOTIFY changed)
    Q_PROPERTY(QString password MEMBER password NOTIFY changed)
    Q_PROPERTY(QString returnToDesktop MEMBER returnToDesktop NOTIFY changed)
    Q_PROPERTY(QString scanLan MEMBER scanLan NOTIFY changed)
    Q_PROPERTY(QString scanning MEMBER scanning NOTIFY changed)
    Q_PROPERTY(QString serverAddress MEMBER serverAddress NOTIFY changed)
    Q_PROPERTY(QString staffCode MEMBER staffCode NOTIFY changed)

public:
    explicit KdsLoginLabels(KdsTexts &texts, QObject *parent = nullptr)
        : ScreenTexts(texts, parent)
    {
        load();
    }

    QString serverAddress;
    QString addressHint;
    QString lanDetectTooltip;
    QString staffCode;
    QString password;
    QString login;
    QString scanLan;
    QString scanning;
    QString returnToDesktop;
    QString exitProgram;
    QString interfaceLanguage;

protected:
    void reload(const KdsLocalizations &t) override;
};

// The login screen of every working mode: the cashier PC's address and Connect, recent addresses, the LAN
// search, staff code and password and the LOGIN command with everything its reply carries, the clock
// warning, the automatic login on a live link, the forced update gate, and the language, minimise and exit
// controls. Texts, enablement and every decision come from here; the page lays them out.
class KDS_APP_EXPORT KdsLoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    // Texts that change only with the language.
    Q_PROPERTY(kds::KdsLoginLabels *labels READ labels CONSTANT)
    Q_PROPERTY(QString modeIcon READ modeIcon NOTIFY changed)
    Q_PROPERTY(QString modeName READ modeName NOTIFY changed)
    Q_PROPERTY(QString modeDisplayName READ modeDisplayName NOTIFY changed)
    Q_PROPERTY(QString deviceIpText READ deviceIpText NOTIFY changed) // "" hides the line
    Q_PROPERTY(QString subnetHintText READ subnetHintText NOTIFY changed) // "" hides the line
    // The subnet line keeps its room while a scan hides its text, so that the controls below do not move
    // under a finger when the scan ends.
    Q_PROPERTY(bool subnetLineKept READ subnetLineKept NOTIFY changed)
    Q_PROPERTY(QString subnetLineText READ subnetLineText NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString addressError READ addressError NOTIFY changed)
    Q_PROPERTY(QString staffCode READ staffCode WRITE setStaffCode NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString loginError READ loginError NOTIFY changed)
    // The red line under the password: the login error, unless it only repeats the address field's error.
    Q_PROPERTY(QString loginErrorLine READ loginErrorLine NOTIFY changed)
    Q_PROPERTY(bool loginRunning READ loginRunning NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString connectText READ connectText NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QStringList recentIps READ recentIps NOTIFY changed)
    Q_PROPERTY(QString serverAvailableText READ serverAvailableText NOTIFY changed) // "" hides the line
    Q_PROPERTY(bool showStatus READ showStatus NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusWarning READ statusWarning NOTIFY changed) // orange while reconnecting
    Q_PROPERTY(QString langsetLabel READ langsetLabel NOTIFY changed)
    // [{value, label, current}] of the language menu.
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed)
    Q_PROPERTY(kds::KdsUpdateGate *updateGate READ updateGate CONSTANT)
    Q_PROPERTY(QString checkingUpdateText READ checkingUpdateText CONSTANT)

public:
    static inline const char *const recentIpsKey = "recent_server_ips";
    static inline const QString addressHintText = QStringLiteral("例如: 192.168.1.100");

    explicit KdsLoginController(KdsLoginDeps deps, QObject *parent = nullptr);
    ~KdsLoginController() override;

    // The screen's start: saved credentials, version and update check, device address, recent addresses.
    void start();
    // After the screen's first frame: the automatic login or the automatic LAN scan.
    Q_INVOKABLE void afterFirstFrame();

    KdsLoginLabels *labels() const { return m_labels; }
    QString modeIcon() const;
    QString modeName() const;
    QString modeDisplayName() const;
    QString deviceIpText() const;
    QString subnetHintText() const;
    bool subnetLineKept() const { return m_subnetPrefix.has_value(); }
    QString subnetLineText() const;
    QString address() const { return m_address; }
    void setAddress(const QString &text);
    QString addressError() const { return m_addressError.value_or(QString()); }
    QString staffCode() const { return m_staffCode; }
    void setStaffCode(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString loginError() const { return m_loginError.value_or(QString()); }
    QString loginErrorLine() const { return m_loginError == m_addressError ? QString() : loginError(); }
    bool loginRunning() const { return m_loginRunning; }
    bool connected() const { return m_connected; }
    QString connectText() const;
    bool scanning() const { return m_scanning; }
    QStringList recentIps() const { return m_recentIps; }
    QString serverAvailableText() const;
    bool showStatus() const;
    QString statusText() const;
    bool statusWarning() const;
    QString langsetLabel() const;
    QVariantList languages() const;
    KdsUpdateGate *updateGate() const { return m_gate; }
    QString checkingUpdateText() const { return QStringLiteral("正在检查更新..."); }
    std::optional<QString> subnetPrefix() const { return m_subnetPrefix; }
    std::optional<QString> discoveredServer() const { return m_discovered; }
    QString deviceIp() const { return m_deviceIp; }

    // Buttons and fields.
    Q_INVOKABLE void connectToServer();
    Q_INVOKABLE void login();
    Q_INVOKABLE void startLanScan();
    Q_INVOKABLE void chooseRecentIp(const QString &ip);
    Q_INVOKABLE void chooseLanguage(const QString &langset);
    Q_INVOKABLE void returnToDesktop();
    Q_INVOKABLE void exitProgram();
    // True below 520 logical pixels, where Connect goes under the address field.
    Q_INVOKABLE bool narrowLayout(double width) const;

    // The flows, awaitable for tests.
    [[nodiscard]] merrow::Task<void> handleLogin(bool autoLogin = false);
    [[nodiscard]] merrow::Task<void> runConnectToServer();
    [[nodiscard]] merrow::Task<bool> showConnectingDialog(QString address);
    [[nodiscard]] merrow::Task<void> startMdnsScan(bool automatic);
    [[nodiscard]] merrow::Task<void> autoDetectSubnet();
    [[nodiscard]] merrow::Task<void> loadDeviceIp();
    [[nodiscard]] merrow::Task<void> recordRecentIp(QString ip);
    void loadRecentIps();

Q_SIGNALS:
    void changed();

private:
    void loadSavedCredentials();
    template <typename T, typename V> void setField(T &field, V value)
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT changed();
    }
    void onConnectionChanged();
    void syncConnectedFlag();
    QString targetOf(const QString &address) const;
    void navigateToHome();
    merrow::Task<void> runExit();
    void fillFromScan(const QString &ip);

    KdsLoginDeps m_deps;
    KdsLoginLabels *m_labels = new KdsLoginLabels(m_deps.tools.texts, this);
    KdsUpdateGate *m_gate;
    QString m_address;
    QString m_staffCode;
    QString m_password;
    bool m_loginRunning = false;
    bool m_connected = false;
    std::optional<QString> m_loginError;
    std::optional<QString> m_addressError;
    QStringList m_recentIps;
    QString m_deviceIp;
    std::optional<QString> m_subnetPrefix;
    std::optional<QString> m_discovered;
    bool m_scanning = false;
    bool m_staffFromSettings = false;
    bool m_passwordFromSettings = false;
    bool m_syncQueued = false;
    bool m_firstFrameDone = false;
};

} // namespace kds
