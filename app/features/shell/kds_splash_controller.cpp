/*
 * Takes the program from its start to the first real screen. start() runs the initialisation,
 * whose state changes feed the progress and error displays; once it is ready, checkConsent() looks
 * for a stored consent to the privacy policy. Without one, up to three dialogs follow: the policy,
 * a reminder, and a notice before the program exits. A consent has to be stored before
 * continueToFirstScreen() opens the mode selection or the login. The controller may vanish during
 * any wait, so the coroutines test a guarded pointer before they use it again.
 */
#include "features/shell/kds_splash_controller.h"

#include "core/router/route_paths.h"
#include "core/theme/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/disk_alert.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"

#include <QFile>
#include <QPointer>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QString kPolicyTitle = u"Vazzik辅助收银用户隐私政策协议"_s;
const QString kDisagree = u"不同意"_s;
const QString kReminderTitle = u"温馨提示"_s;
const QString kReminderText =
    u"亲，您的信任对我们非常重要。\n\n我们深知个人信息对您的重要性，我们将按法律法规要求，采取相应的安全保护措施，尽力保护您的个人信息安全可控。\n\n在使用Vazzik辅助收银各项产品或者服务前，请您务必同意隐私政策协议。\n\n再次提醒：您需要同意本隐私政策才能继续使用Vazzik辅助收银。\n\n若您仍不同意本隐私政策，很遗憾我们将无法为您提供服务。"_s;

} // namespace

KdsSplashController::KdsSplashController(ScreenTools tools, KdsInitNotifier &init,
                                         merrow::PreferencesStore &preferences, KdsConfigNotifier &config,
                                         merrow::WindowUtils &windowUtils, DiskAlertNotifier &diskAlert,
                                         PolicyLoader loadPolicy, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_init(init)
    , m_preferences(preferences)
    , m_config(config)
    , m_windowUtils(windowUtils)
    , m_diskAlert(diskAlert)
    , m_loadPolicy(std::move(loadPolicy))
{
    connect(&m_init, &KdsInitNotifier::changed, this, &KdsSplashController::onStateChanged);
    followChanges(this, &KdsSplashController::changed, m_shown, m_tools.texts);
}

KdsSplashController::PolicyLoader KdsSplashController::defaultPolicyLoader()
{
    return [] {
        QFile file(u":/qt/qml/Kds/assets/privacy_policy.txt"_s);
        // Throws instead of returning an empty text, so nobody is asked to agree to a blank
        // policy.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("隐私政策文件无法读取: " + file.errorString().toStdString());
        return policyWithName(QString::fromUtf8(file.readAll()));
    };
}

QString KdsSplashController::policyWithName(const QString &text)
{
    // QString::replace() changes the string in place, so it works on a copy; every "{appName}" in
    // the text is replaced.
    QString result = text;
    return result.replace(u"{appName}"_s, appDisplayName());
}

QString KdsSplashController::title() const
{
    return u"KDS 厨房显示系统"_s;
}

bool KdsSplashController::showProgress() const
{
    // Progress and error each belong to one status, so in any other status neither is shown.
    return m_init.state().status == KdsInitStatus::initializing;
}

double KdsSplashController::progress() const
{
    return m_init.state().progress;
}

QString KdsSplashController::progressMessage() const
{
    // The fallback applies only when there is no message at all; a message that is present but
    // empty is shown empty. errorText() reads the same field with a fallback of its own.
    return m_init.state().message.value_or(u"正在初始化..."_s);
}

bool KdsSplashController::showError() const
{
    return m_init.state().status == KdsInitStatus::error;
}

QString KdsSplashController::errorText() const
{
    return m_init.state().message.value_or(u"初始化失败"_s);
}

QString KdsSplashController::retryText() const
{
    return m_tools.texts.current().text(tk::retry);
}

void KdsSplashController::start()
{
    // Initialisation is started once, however often the screen calls this. A further attempt goes
    // through retry(), which this flag does not block.
    if (m_started)
        return;
    m_started = true;
    merrow::runDetached(m_init.initialize(), m_tools.errors);
}

void KdsSplashController::retry()
{
    // The outcome comes back through the same changed() signal as the first attempt, so
    // onStateChanged() handles both.
    merrow::runDetached(m_init.reconnect(), m_tools.errors);
}

void KdsSplashController::onStateChanged()
{
    // The display is brought up to date before the ready status is acted on, since that step may
    // leave this screen.
    signalIfChanged(this, &KdsSplashController::changed, m_shown);
    if (m_init.state().status == KdsInitStatus::ready)
        merrow::runDetached(checkConsent(), m_tools.errors);
}

merrow::Task<void> KdsSplashController::checkConsent()
{
    // The ready status can be reported more than once. The flag is set before the first wait, so a
    // second report can't open a second policy dialog or navigate twice.
    if (m_navigationStarted)
        co_return;
    m_navigationStarted = true;
    // A consent that was never stored reads as absent and counts as not given.
    if (m_preferences.getBool(consentKey).value_or(false)) {
        continueToFirstScreen();
        co_return;
    }
    QPointer<KdsSplashController> self(this);
    const KdsLocalizations &texts = m_tools.texts.current();
    DialogOptions policy;
    policy.kind = u"PrivacyPolicyDialog"_s;
    policy.title = kPolicyTitle;
    policy.titleBold = true;
    policy.titleCentered = true;
    policy.text = m_loadPolicy();
    policy.scrollable = true;
    policy.wide = true;
    policy.buttons = {{kDisagree, DialogButtonStyle::grey}, {texts.text(tk::agree), DialogButtonStyle::filledOrange}};
    policy.dismissible = false;
    const std::optional<int> first = co_await m_tools.dialogs.open(policy);
    if (!self)
        co_return;
    // The answer is the position of the button: 0 disagrees, 1 agrees. A dialog that closed
    // without an answer compares unequal to 1 and so leads on to the reminder, never to a consent.
    if (first == 1) {
        // The left side is awaited first, so self is tested after the store, which may itself have
        // waited on a dialog.
        if (co_await storeConsent() && self)
            continueToFirstScreen();
        co_return;
    }

    DialogOptions reminder;
    reminder.kind = u"PrivacyReminderDialog"_s;
    reminder.title = kReminderTitle;
    reminder.titleColor = AppTheme::red();
    reminder.titleBold = true;
    reminder.titleCentered = true;
    reminder.text = kReminderText;
    reminder.scrollable = true;
    reminder.buttons = {{m_tools.texts.current().text(tk::still_disagree), DialogButtonStyle::grey},
                        {m_tools.texts.current().text(tk::agree), DialogButtonStyle::filledOrange}};
    reminder.dismissible = false;
    const std::optional<int> second = co_await m_tools.dialogs.open(reminder);
    if (!self)
        co_return;
    if (second == 1) {
        if (co_await storeConsent() && self)
            continueToFirstScreen();
        co_return;
    }

    DialogOptions notice;
    notice.kind = u"PrivacyExitNotice"_s;
    notice.title = m_tools.texts.current().text(tk::privacy_tip_title);
    notice.text = m_tools.texts.current().text(tk::privacy_tip_content);
    notice.buttons = {{m_tools.texts.current().text(tk::i_know), DialogButtonStyle::text}};
    notice.dismissible = false;
    // Held in locals because the controller may be gone when the notice is answered; the exit
    // below then still works without reading a member.
    merrow::WindowUtils &window = m_windowUtils;
    const merrow::ErrorSink errors = m_tools.errors;
    const std::optional<int> third = co_await m_tools.dialogs.open(notice);
    // The consent is asked again at the next start; where the platform does not end the application the
    // splash simply stays.
    if (third)
        merrow::runDetached(window.exitApp(), errors);
}

// Gives true only once the consent is written. It gives false when the user leaves or the
// controller has gone, and the caller must then not navigate.
merrow::Task<bool> KdsSplashController::storeConsent()
{
    QPointer<KdsSplashController> self(this);
    // A consent that is not stored would be asked again at every start; the user decides whether to
    // try again (after freeing the disk, say) or to leave.
    while (!m_preferences.setBool(consentKey, true)) {
        const KdsLocalizations &texts = m_tools.texts.current();
        DialogOptions failed;
        failed.kind = u"PrivacyConsentSaveFailedDialog"_s;
        failed.title = texts.text(tk::operation_failed);
        failed.text = texts.format(tk::save_failed, u"隐私政策同意状态保存失败: "_s + m_preferences.lastError());
        failed.buttons = {{texts.text(tk::exit_program), DialogButtonStyle::grey},
                          {texts.text(tk::retry), DialogButtonStyle::filledOrange}};
        failed.dismissible = false;
        const std::optional<int> choice = co_await m_tools.dialogs.open(failed);
        if (!self)
            co_return false;
        // Only button 1 tries again. Exit and a dialog closed without an answer both end the
        // program, so the loop can't go on without the user's say.
        if (choice != 1) {
            merrow::runDetached(m_windowUtils.exitApp(), m_tools.errors);
            co_return false;
        }
    }
    co_return true;
}

void KdsSplashController::continueToFirstScreen()
{
    // A copy, so the choice below doesn't depend on the configuration object once navigation
    // begins.
    const KdsConfig config = m_config.state();
    // The navigation ends this controller's visit: what runs after it holds nothing of the controller.
    DiskAlertNotifier &diskAlert = m_diskAlert;
    const merrow::ErrorSink errors = m_tools.errors;
    // A kitchen display without a mode key has never chosen its mode.
    const bool chooseMode = config.sysModelType == SysModelType::kds && config.sysModelKey.isEmpty();
    // With kds, an empty key leads to the mode selection and a set key to the login. Every other
    // mode goes to the login whatever its key.
    m_tools.router.go(chooseMode ? routes::kdsSelectModel : routes::kdsLogin);
    // The disk check starts after the navigation, and its outcome has no bearing on which screen
    // opens.
    merrow::runDetached(diskAlert.checkOnce(), errors);
}

} // namespace kds
