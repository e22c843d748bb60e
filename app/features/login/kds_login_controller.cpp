/*
 * Drives the login screen: it fills the fields from saved settings, connects to the cashier
 * server, logs in and moves on to the home route. start() loads what is saved and
 * afterFirstFrame() then chooses between an automatic login and a network scan, so start() has to
 * come first. Connecting and logging in are coroutines that wait on dialogs and the network; the
 * screen can be destroyed meanwhile, so they hold a QPointer and check it after a wait before
 * touching members. m_connected is the screen's own copy of the link state, and changed() tells
 * the screen to read everything again.
 */
#include "features/login/kds_login_controller.h"

#include "core/l10n/kds_texts.h"
#include "core/log/log.h"
#include "core/router/router.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/session/kds_login_session.h"
#include "engine/state/kds_state_notifier.h"
#include "features/login/kds_login_rules.h"
#include "features/shared/notices/config_save_notice.h"
#include "link/cashier_commands.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"
#include "merrow/utils/clock.h"
#include "records/kds_grid_adaptive.h"
#include "records/map_read.h"
#include "records/sys_model_type_l10n.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

// The gate is built from m_deps and not from deps, which has been moved from by then. That needs
// m_deps to be declared before m_gate in the class.
KdsLoginController::KdsLoginController(KdsLoginDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_gate(new KdsUpdateGate(m_deps.updater, m_deps.tools.texts, m_deps.tools.errors, this))
{
    // Most getters read straight from these sources without a copy, so a change in any of them
    // must be passed on as changed().
    connect(&m_deps.tools.texts, &KdsTexts::localeChanged, this, &KdsLoginController::changed);
    connect(&m_deps.config, &KdsConfigNotifier::changed, this, &KdsLoginController::changed);
    connect(&m_deps.connection, &KdsConnectionNotifier::changed, this, &KdsLoginController::onConnectionChanged);
    connect(m_gate, &KdsUpdateGate::changed, this, &KdsLoginController::changed);
}

KdsLoginController::~KdsLoginController() = default;

// The credentials come first because they set the address, the saved-field flags and m_connected,
// on which afterFirstFrame() decides.
void KdsLoginController::start()
{
    loadSavedCredentials();
    m_gate->start();
    merrow::runDetached(loadDeviceIp(), m_deps.tools.errors);
    loadRecentIps();
    syncConnectedFlag();
}

// ---- what the screen shows ----

void KdsLoginLabels::reload(const KdsLocalizations &t)
{
    serverAddress = t.text(tk::server_address);
    // The hint is a fixed text and does not follow the language, unlike the other labels.
    addressHint = KdsLoginController::addressHintText;
    lanDetectTooltip = t.text(tk::lan_detect_tooltip);
    staffCode = t.text(tk::staff_code);
    password = t.text(tk::password);
    login = t.text(tk::login);
    scanLan = t.text(tk::scan_lan_server);
    scanning = t.text(tk::scanning_lan);
    returnToDesktop = t.text(tk::return_to_desktop);
    exitProgram = t.text(tk::exit_program);
    interfaceLanguage = t.text(tk::interface_language);
}

QString KdsLoginController::modeIcon() const
{
    return SysModelTypeL10n::iconOf(m_deps.config.state().sysModelType);
}

QString KdsLoginController::modeName() const
{
    return SysModelTypeL10n::nameOf(m_deps.config.state().sysModelType, m_deps.tools.texts.current());
}

QString KdsLoginController::modeDisplayName() const
{
    return SysModelTypeL10n::displayNameOf(m_deps.config.state().sysModelType, m_deps.tools.texts.current());
}

QString KdsLoginController::deviceIpText() const
{
    return m_deviceIp.isEmpty() ? QString() : m_deps.tools.texts.current().format(tk::device_ip_label, m_deviceIp);
}

QString KdsLoginController::subnetHintText() const
{
    // Hidden during a scan; subnetLineText() gives the same line regardless of scanning.
    return m_scanning ? QString() : subnetLineText();
}

QString KdsLoginController::subnetLineText() const
{
    if (!m_subnetPrefix)
        return QString();
    // A prefix a.b.c is shown as a.b.c.x.
    return m_deps.tools.texts.current().format(tk::subnet_hint, *m_subnetPrefix + u".x"_s);
}

QString KdsLoginController::connectText() const
{
    return m_deps.tools.texts.current().text(m_connected ? tk::connected : tk::connect);
}

QString KdsLoginController::serverAvailableText() const
{
    // The notice belongs to the discovered address, so it disappears as soon as the field holds a
    // different one. Spaces around the typed address do not count.
    if (m_scanning || !m_discovered || *m_discovered != m_address.trimmed())
        return QString();
    return m_deps.tools.texts.current().format(tk::server_available, *m_discovered);
}

bool KdsLoginController::showStatus() const
{
    // Hidden only while the screen counts as connected and the link is not reconnecting. The
    // second test matters because m_connected follows the link with a delay.
    return !m_connected || m_deps.connection.state().connectionState == WsConnectionState::reconnecting;
}

QString KdsLoginController::statusText() const
{
    return login::connectionStatusText(m_deps.connection.state(), m_deps.tools.texts.current());
}

bool KdsLoginController::statusWarning() const
{
    return m_deps.connection.state().connectionState == WsConnectionState::reconnecting;
}

QString KdsLoginController::langsetLabel() const
{
    return m_deps.tools.texts.langsetLabel(m_deps.config.state().langset);
}

QVariantList KdsLoginController::languages() const
{
    const QString current = m_deps.config.state().langset;
    QVariantList list;
    for (const QString &value : KdsTexts::langsetOptions())
        list.append(QVariantMap{{u"value"_s, value},
                                {u"label"_s, m_deps.tools.texts.langsetLabel(value)},
                                {u"current"_s, value == current}});
    return list;
}

bool KdsLoginController::narrowLayout(double width) const
{
    return isNarrow(width);
}

// ---- fields ----

void KdsLoginController::setAddress(const QString &text)
{
    setField(m_address, text);
}

void KdsLoginController::setStaffCode(const QString &text)
{
    setField(m_staffCode, text);
}

void KdsLoginController::setPassword(const QString &text)
{
    setField(m_password, text);
}

void KdsLoginController::chooseRecentIp(const QString &ip)
{
    // The fields are set directly so that a single changed() covers all four, and the errors of
    // the previous address go with it.
    m_address = ip;
    m_subnetPrefix = login::subnetPrefixOf(ip);
    m_addressError.reset();
    m_loginError.reset();
    Q_EMIT changed();
}

void KdsLoginController::chooseLanguage(const QString &langset)
{
    // Starts from a copy of the whole configuration, so every setting other than the language
    // keeps its value.
    KdsConfig next = m_deps.config.state();
    next.langset = langset;
    // The screen relabels at once; a refused write is told in the language just chosen.
    merrow::runDetached(awaitConfigSave(m_deps.config.updateConfig(std::move(next)), m_deps.tools.dialogs,
                                        m_deps.tools.texts, tk::config_save_failed),
                        m_deps.tools.errors);
}

void KdsLoginController::returnToDesktop()
{
    merrow::runDetached(m_deps.windowUtils.minimizeToDesktop(), m_deps.tools.errors);
}

void KdsLoginController::exitProgram()
{
    merrow::runDetached(runExit(), m_deps.tools.errors);
}

merrow::Task<void> KdsLoginController::runExit()
{
    // The dialog can stay open longer than this screen lives; a null pointer afterwards means
    // there is nothing left to act for.
    QPointer<KdsLoginController> self(this);
    const bool confirmed = co_await m_deps.dialogs->confirmExitApp();
    if (!self || !confirmed)
        co_return;
    co_await m_deps.windowUtils.exitApp();
}

// ---- the link ----

QString KdsLoginController::targetOf(const QString &address) const
{
    // This address:port form is compared with the result of extractIpFromUrl() when deciding
    // whether the link already goes to the right server, so the two forms have to stay alike.
    return address + u':' + QString::number(m_deps.connection.port());
}

void KdsLoginController::onConnectionChanged()
{
    // Sent at once because the status texts read the connection directly; m_connected follows
    // later with a signal of its own.
    Q_EMIT changed();
    syncConnectedFlag();
}

// The connected flag follows the link, one turn of the event loop later (never inside a build).
void KdsLoginController::syncConnectedFlag()
{
    const bool linkUp = m_deps.connection.state().connectionState == WsConnectionState::connected;
    // One queued call is enough for several changes in the same turn, since it reads the state
    // when it runs.
    if (linkUp == m_connected || m_syncQueued)
        return;
    m_syncQueued = true;
    // With this object as the context, Qt drops the queued call if the controller is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncQueued = false;
            const KdsConnectionState &s = m_deps.connection.state();
            const bool up = s.connectionState == WsConnectionState::connected;
            // The link may have gone back in the meantime: up and down again before this runs
            // leaves m_connected false and sends nothing.
            if (up == m_connected)
                return;
            m_connected = up;
            // Only a lost link that carries a message replaces the login error; without one the
            // error already shown stays.
            if (!up && s.errorMessage)
                m_loginError = s.errorMessage;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void KdsLoginController::loadSavedCredentials()
{
    const KdsConfig &config = m_deps.config.state();
    if (!config.savedIp.isEmpty()) {
        m_address = config.savedIp;
        m_subnetPrefix = login::subnetPrefixOf(config.savedIp);
    }
    if (!config.savedStaffCode.isEmpty()) {
        m_staffCode = config.savedStaffCode;
        // Remembers that the value came from the settings; an automatic login requires this for
        // both staff code and password.
        m_staffFromSettings = true;
    }
    if (!config.savedPassword.isEmpty()) {
        m_password = config.savedPassword;
        m_passwordFromSettings = true;
    }
    // With a saved address the subnet has already been derived from it, so detection is needed
    // only without one.
    if (config.savedIp.isEmpty())
        merrow::runDetached(autoDetectSubnet(), m_deps.tools.errors);
    // Set directly instead of through the queued sync, so that afterFirstFrame() cannot run before
    // the flag is right.
    if (m_deps.connection.state().connectionState == WsConnectionState::connected)
        m_connected = true;
    Q_EMIT changed();
}

void KdsLoginController::afterFirstFrame()
{
    // Later calls do nothing, so the automatic login or scan is started at most once per
    // controller.
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    // A live link with both saved fields logs in, and no link starts a scan. A live link with a
    // field missing does neither and waits for the user.
    if (m_connected && m_staffFromSettings && m_passwordFromSettings)
        merrow::runDetached(handleLogin(true), m_deps.tools.errors);
    else if (!m_connected)
        merrow::runDetached(startMdnsScan(true), m_deps.tools.errors);
}

void KdsLoginController::connectToServer()
{
    merrow::runDetached(runConnectToServer(), m_deps.tools.errors);
}

void KdsLoginController::login()
{
    merrow::runDetached(handleLogin(false), m_deps.tools.errors);
}

merrow::Task<void> KdsLoginController::runConnectToServer()
{
    QPointer<KdsLoginController> self(this);
    // This reference is used only before the first wait. After a wait the texts are fetched again,
    // as the language may have changed by then.
    const KdsLocalizations &t = m_deps.tools.texts.current();
    const QString address = m_address.trimmed();
    if (address.isEmpty()) {
        m_loginError = m_addressError = t.text(tk::enter_server_address);
        Q_EMIT changed();
        co_return;
    }
    if (const std::optional<QString> error = login::ipCheckText(login::validateIp(address), t)) {
        m_loginError = m_addressError = *error;
        Q_EMIT changed();
        co_return;
    }
    m_addressError.reset();
    Q_EMIT changed();
    const QString target = targetOf(address);
    if (m_connected) {
        const QString current =
            login::extractIpFromUrl(m_deps.ws.currentUrl()).value_or(m_deps.tools.texts.current().text(tk::unknown));
        // Already linked to this very address and port, so neither a question nor a new connection
        // is needed.
        if (current == target)
            co_return;
        const std::optional<bool> confirmed = co_await m_deps.dialogs->showReconnectDialog(current, target);
        // The answer is optional: a dialog that closes without one counts as a refusal, and the
        // present link stays.
        if (!self || confirmed != true)
            co_return;
    }
    m_loginError.reset();
    // The old link is dropped only after the user has agreed, and before the new attempt opens.
    if (m_connected) {
        m_deps.connection.disconnect();
        m_connected = false;
    }
    Q_EMIT changed();
    // True means the user cancelled. False only means the attempt has ended, whether it worked or
    // not, so the outcome is read from the connection state below.
    const bool cancelled = co_await showConnectingDialog(address);
    if (!self)
        co_return;
    if (cancelled) {
        m_deps.connection.disconnect();
        m_connected = false;
        m_loginError = m_deps.tools.texts.current().text(tk::conn_cancelled);
        Q_EMIT changed();
        co_return;
    }
    const KdsConnectionState &state = m_deps.connection.state();
    if (state.connectionState == WsConnectionState::connected) {
        m_connected = true;
        Q_EMIT changed();
        // An address enters the recent list only after a successful connection.
        co_await recordRecentIp(address);
        co_return;
    }
    // The notifier's own message goes to the error line on the screen, while the dialog gets a
    // general text chosen from the error code.
    const QString reason = state.errorMessage.value_or(m_deps.tools.texts.current().text(tk::conn_generic));
    const login::FailureCause failure = login::failureCauseOf(state.errorCode);
    m_loginError = reason;
    m_connected = false;
    Q_EMIT changed();
    const QString cause = m_deps.tools.texts.current().text(login::friendlyErrorKey(failure));
    co_await m_deps.dialogs->showConnectionTroubleshoot(address, cause);
}

// Runs the connection attempt beside the dialog and returns at whichever comes first, the user's
// cancel or the end of the attempt.
merrow::Task<bool> KdsLoginController::showConnectingDialog(QString address)
{
    Log::info(u"[LOGIN] 开始连接服务器"_s, Json{{"ip", address}, {"port", m_deps.connection.port()}});
    // Durations use the monotonic clock, which a change of the device's time does not disturb.
    const qint64 started = m_deps.clock.monotonicMs();
    merrow::OneShot<bool> result;
    QPointer<KdsLoginController> self(this);
    KdsConnectionNotifier &connection = m_deps.connection;
    KdsLoginDialogs &dialogs = *m_deps.dialogs;
    merrow::Clock &clock = m_deps.clock;
    // Cancel goes on at once; the dialog stays until the attempt, ended by the disconnect, returns.
    dialogs.openConnecting(address, [&connection, result]() mutable {
        connection.disconnect();
        result.complete(true);
    });
    // Everything is passed as a parameter and nothing captured. After a cancel the outer coroutine
    // finishes first and destroys this lambda object; captures would go with it, while parameters
    // live in the attempt's own frame.
    auto attempt = [](KdsConnectionNotifier &connection, KdsLoginDialogs &dialogs, merrow::Clock &clock,
                      QString address, qint64 started, merrow::OneShot<bool> result,
                      QPointer<KdsLoginController> self) -> merrow::Task<void> {
        try {
            const bool ok = co_await connection.connect(address);
            const qint64 took = clock.monotonicMs() - started;
            if (ok)
                Log::info(u"[LOGIN] 服务器连接成功"_s, Json{{"耗时(ms)", took}});
            else
                Log::warning(u"[LOGIN] 服务器连接失败"_s,
                             Json{{"耗时(ms)", took}, {"error", connection.state().errorMessage.value_or(u"未知"_s)}});
        } catch (const std::exception &e) {
            // The exception ends here, so the lines below still close the dialog and release the
            // waiting caller.
            Log::error(u"[LOGIN] 服务器连接异常"_s, Json{{"error", QString::fromUtf8(e.what())}});
        }
        // The dialogs are reached through the controller's dependencies, so they are touched only
        // while it still exists.
        if (self)
            dialogs.closeConnecting();
        result.complete(false);
    };
    merrow::runDetached(attempt(connection, dialogs, clock, address, started, result, self), m_deps.tools.errors);
    co_return co_await result;
}

merrow::Task<void> KdsLoginController::recordRecentIp(QString ip)
{
    // The new list is worked out apart from m_recentIps, which changes only once the preferences
    // have accepted the write.
    const QStringList next = login::withRecentIp(m_recentIps, ip);
    // Errors leave the shown list as it is.
    if (m_deps.preferences.setStringList(QString::fromLatin1(recentIpsKey), next))
        setField(m_recentIps, next);
    co_return;
}

void KdsLoginController::loadRecentIps()
{
    setField(m_recentIps, m_deps.preferences.getStringList(QString::fromLatin1(recentIpsKey)).value_or(QStringList()));
}

merrow::Task<void> KdsLoginController::loadDeviceIp()
{
    QPointer<KdsLoginController> self(this);
    try {
        // Awaited in a statement of its own: g++ 12 mishandles a co_await inside a conditional expression.
        std::optional<QString> ip;
        ip = co_await m_deps.services->mainIp();
        // Without an address m_deviceIp stays empty, and deviceIpText() then returns an empty
        // string.
        if (self && ip)
            setField(m_deviceIp, *ip);
    } catch (const std::exception &) {
        // The line stays away.
    }
}

// ---- the login ----

merrow::Task<void> KdsLoginController::handleLogin(bool autoLogin)
{
    // An open update dialog blocks the login, and the running flag turns a second press, or a
    // press during the automatic login, into nothing.
    if (m_gate->dialogOpen() || m_loginRunning)
        co_return;
    QPointer<KdsLoginController> self(this);
    // Trimmed copies are taken before any wait, so editing the fields during the login does not
    // alter what is sent or saved.
    const QString staffCode = m_staffCode.trimmed();
    const QString password = m_password.trimmed();
    if (staffCode.isEmpty()) {
        setField(m_loginError, std::optional<QString>(m_deps.tools.texts.current().text(tk::enter_staff_code)));
        co_return;
    }
    m_loginRunning = true;
    m_loginError.reset();
    Q_EMIT changed();
    Log::info(u"[LOGIN] 开始登录"_s, Json{{"staffCode", staffCode}, {"autoLogin", autoLogin}});
    const qint64 started = m_deps.clock.monotonicMs();
    CashierCommands &ws = m_deps.ws;
    try {
        const QString address = m_address.trimmed();
        const QString target = targetOf(address);
        const int port = m_deps.connection.port();
        // A link to another address or port does not count: the login must go to the server named
        // in the address field.
        const bool sameSocket =
            ws.isConnected() && login::extractIpFromUrl(ws.currentUrl()).value_or(QString()) == target;
        if (!sameSocket) {
            if (address.isEmpty()) {
                m_loginError = m_deps.tools.texts.current().text(tk::enter_address_first);
                m_loginRunning = false;
                Q_EMIT changed();
                co_return;
            }
            // An automatic login replaces a link to another server without asking; only a login
            // started by the user puts the question.
            if (ws.isConnected() && !autoLogin) {
                const QString current =
                    login::extractIpFromUrl(ws.currentUrl()).value_or(m_deps.tools.texts.current().text(tk::unknown));
                const std::optional<bool> confirmed = co_await m_deps.dialogs->showReconnectDialog(current, target);
                if (!self)
                    co_return;
                // Every early exit taken while the controller is alive has to clear
                // m_loginRunning, or the guard at the top would refuse all later logins.
                if (confirmed != true) {
                    m_loginRunning = false;
                    Q_EMIT changed();
                    co_return;
                }
            }
            if (ws.isConnected()) {
                ws.disconnect();
                m_connected = false;
            }
            co_await ws.connect(address, port);
            if (!self)
                co_return;
            m_connected = true;
        }
        // Checked again because connect() can return without throwing and still leave no link; one
        // more attempt is made before the credentials are sent.
        if (!ws.isConnected()) {
            co_await ws.connect(address, port);
            if (!self)
                co_return;
            m_connected = true;
        }
        const CashierReply<LoginReply> reply = co_await ws.login(staffCode, password, m_deps.clock.nowMs(),
                                                                 m_deps.config.state().sysModelType, m_deps.appVersion);
        if (!self)
            co_return;
        // A reply without a body is a refused login. The server's message is shown if there is
        // one, otherwise the general text.
        if (!reply.body) {
            const std::optional<QString> &msg = reply.envelope.msg;
            Log::warning(u"[LOGIN] 登录失败"_s,
                         Json{{"staffCode", staffCode},
                              {"msg", msg.value_or(u"未知错误"_s)},
                              {"耗时(ms)", m_deps.clock.monotonicMs() - started}});
            m_loginError = msg.value_or(m_deps.tools.texts.current().text(tk::login_failed_check));
            m_loginRunning = false;
            Q_EMIT changed();
            co_return;
        }
        // Made before the wait: g++ 12 mishandles temporaries made inside a co_await.
        merrow::Task<void> applying =
            m_deps.session.applyLogin(*reply.body, LoginCredentials{staffCode, password, m_address.trimmed()});
        co_await std::move(applying);
        if (!self)
            co_return;
        // This inner try keeps a failed load away from the outer handler, which would report the
        // whole login as failed.
        try {
            co_await m_deps.services->loadAfterLogin();
        } catch (const std::exception &) {
            // The engine reports its own failures; the login goes on.
        }
        if (!self)
            co_return;
        // Read only after applyLogin() and the load have finished, so it is the value they leave
        // in the state.
        const qint64 difference = m_deps.state.state().differenceTime;
        if (const std::optional<login::ClockSkew> skew = login::clockSkewOf(difference)) {
            Log::warning(u"[LOGIN] 设备时间与服务器时间偏差过大: differenceTime="_s + QString::number(difference)
                         + u" 约"_s + skew->text);
            const QString cashierTime = login::cashierTimeText(m_deps.clock.nowMicros(), difference);
            // The clock difference is a warning only: once the dialog closes, the login is
            // completed all the same.
            co_await m_deps.dialogs->showTimeSkew(skew->text, cashierTime);
            if (!self)
                co_return;
        }
        m_deps.session.completeLogin(m_address.trimmed());
        const std::optional<Staff> &staff = m_deps.state.state().staff;
        Log::info(u"[LOGIN] 登录成功"_s,
                  Json{{"staffCode", staffCode},
                       {"staffName", staff ? staff->staffName.value_or(QString()) : QString()},
                       {"耗时(ms)", m_deps.clock.monotonicMs() - started}});
        // Cleared before navigating, because the controller may no longer exist afterwards.
        m_loginRunning = false;
        navigateToHome();
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        Log::error(u"[LOGIN] 登录异常"_s, Json{{"staffCode", staffCode}, {"error", error}});
        // The log line above uses only locals of the coroutine, so it works even when the
        // controller is gone; the error text below needs the members.
        if (!self)
            co_return;
        // A reply that did not read has a text of its own; any other failure the general one.
        const bool malformed = dynamic_cast<const CashierDecodeError *>(&e) != nullptr;
        const login::FailureCause cause = malformed ? login::FailureCause::malformedReply : login::FailureCause::other;
        m_loginError = m_deps.tools.texts.current().text(login::friendlyErrorKey(cause));
    }
    // Also reached after a successful navigation, when the router may already have destroyed this
    // object.
    if (self) {
        m_loginRunning = false;
        Q_EMIT changed();
    }
}

void KdsLoginController::navigateToHome()
{
    const KdsConfig &config = m_deps.config.state();
    // Worked out before the navigation so that nothing is read through m_deps afterwards. Both
    // conditions must hold: kitchen display mode and the inspection setting.
    const bool checkPrinters = config.sysModelType == SysModelType::kds && config.autoInspectAfterLogin;
    // Replaces this screen: nothing of it may be touched after this call.
    const std::shared_ptr<KdsLoginServices> services = m_deps.services;
    m_deps.tools.router.go(login::homeRouteOf(config));
    // The printer self-check after a kitchen display's login (printing engine), not waited for.
    if (checkPrinters)
        services->checkPrintersAfterLogin();
}

} // namespace kds
