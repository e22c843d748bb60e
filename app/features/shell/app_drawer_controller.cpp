/*
 * Supplies the side drawer with its texts, its entry list and its actions. The texts are worked
 * out at each read from the configuration, the shell hooks and the current language, and a change
 * in any of these three is passed on as the one changed() signal. The entry list depends on the
 * working mode, and entries() and activate() both build it with entriesFor(), so a position in the
 * shown list finds its route. Each action closes the drawer first; logout and exit then wait for a
 * confirmation in a detached coroutine, which may outlast this controller.
 */
#include "features/shell/app_drawer_controller.h"

#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "features/kds/state/kds_config_notifier.h"
#include "features/shell/shell_hooks.h"
#include "l10n/kds_texts.h"
#include "merrow/platform/window_utils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
// Stands in for an empty value in line(), so that a label is not left with nothing after it.
const QString kNone = u"-"_s;
} // namespace

// Three entries are shared by every mode and come first; the mode's own follow them. That gives 10
// entries for kds, 5 for ksm, 4 each for kqd and tv, and only the shared 3 for tn and kdm. The
// order matters, because activate() takes a position in this list.
QList<AppDrawerController::Entry> AppDrawerController::entriesFor(SysModelType mode)
{
    QList<Entry> list = {
        {"drawer_system_settings", u"settings"_s, u"/kds/settings"_s},
        {"drawer_ops_assistant", u"build"_s, u"/kds/ops"_s},
        {"drawer_remote_assist", u"support_agent"_s, u"/kds/remote-assist"_s},
    };
    switch (mode) {
    case SysModelType::kds:
        list += QList<Entry>{
            {"drawer_printer_manage", u"print"_s, u"/kds/printer-device"_s},
            {"drawer_category_position", u"category"_s, u"/kds/category-set"_s},
            {"drawer_goods_sold_out", u"remove_shopping_cart"_s, u"/kds/commodity-stock"_s},
            {"drawer_table_position", u"table_restaurant"_s, u"/kds/table-slab-set"_s},
            {"drawer_dish_settings", u"restaurant"_s, u"/kds/sku-item-set"_s},
            {"drawer_print_job", u"receipt_long"_s, u"/kds/print-job-list"_s},
            {"drawer_about_us", u"info"_s, u"/kds/about"_s},
        };
        break;
    case SysModelType::ksm:
        list += QList<Entry>{
            {"drawer_kitchen_manage", u"tune"_s, u"/kds/fast-setting"_s},
            {"drawer_category_position", u"category"_s, u"/kds/category-set"_s},
        };
        break;
    case SysModelType::kqd:
        list.append({"drawer_pickup_queue", u"tune"_s, u"/kds/fast-setting"_s});
        break;
    case SysModelType::tv:
        list.append({"drawer_call_settings", u"campaign"_s, u"/kds/call-settings"_s});
        break;
    // These modes are listed without entries of their own, so they keep just the shared ones.
    case SysModelType::tn:
    case SysModelType::kdm:
        break;
    }
    return list;
}

AppDrawerController::AppDrawerController(KdsConfigNotifier &config, KdsTexts &texts, Router &router,
                                         DialogService &dialogs, merrow::WindowUtils &windowUtils, ShellHooks &hooks,
                                         MainIpLookup mainIp, ErrorSink onUncaught, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_texts(texts)
    , m_router(router)
    , m_dialogs(dialogs)
    , m_windowUtils(windowUtils)
    , m_hooks(hooks)
    , m_mainIp(std::move(mainIp))
    , m_onUncaught(std::move(onUncaught))
{
    connect(&m_config, &KdsConfigNotifier::changed, this, &AppDrawerController::changed);
    connect(&m_hooks, &ShellHooks::changed, this, &AppDrawerController::changed);
    connect(&m_texts, &KdsTexts::localeChanged, this, &AppDrawerController::changed);
    // The address lookup is optional: without a lookup function m_localIp stays empty and
    // localIpLine() shows "-". It starts last, when the members and connections it relies on are
    // in place.
    if (m_mainIp)
        runDetached(lookUpLocalIp(), m_onUncaught);
}

QCoro::Task<void> AppDrawerController::lookUpLocalIp()
{
    // The controller may be destroyed during the wait, so the guarded pointer is taken before it
    // and tested before any member is touched.
    QPointer<AppDrawerController> self(this);
    std::optional<QString> ip;
    try {
        ip = co_await m_mainIp();
    } catch (...) {
        // No address: the line keeps "-".
        co_return;
    }
    // An absent or empty address changes nothing and sends no signal. The test of self must stay
    // first, since the lines below write to the object.
    if (!self || !ip || ip->isEmpty())
        co_return;
    m_localIp = *ip;
    Q_EMIT changed();
}

void AppDrawerController::setOpen(bool open)
{
    // Setting the present state again sends no openChanged(), which also keeps a two-way binding
    // from looping.
    if (open == m_open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

QString AppDrawerController::line(QString label, const QString &value) const
{
    // With the label "Code", the value "12" gives "Code: 12" and an empty value gives "Code: -".
    return label + u": "_s + (value.isEmpty() ? kNone : value);
}

// Nobody logged in and a staff record with an empty name both give "?". The emptiness test also
// protects name.at(0) below, which needs at least one character.
QString AppDrawerController::avatarText() const
{
    const std::optional<ShellStaff> staff = m_hooks.currentStaff();
    if (!staff || staff->staffName.isEmpty())
        return u"?"_s;
    // The first character, surrogate pairs kept whole.
    const QString name = staff->staffName;
    // A character outside the basic plane takes two UTF-16 units, so left(1) would cut it in half.
    // "anna" gives length 1 and "A"; a name that begins with an emoji gives length 2.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString AppDrawerController::staffName() const
{
    const std::optional<ShellStaff> staff = m_hooks.currentStaff();
    if (!staff || staff->staffName.isEmpty())
        return m_texts.current().text(tk::not_logged_in);
    return staff->staffName;
}

QString AppDrawerController::staffCodeLine() const
{
    const std::optional<ShellStaff> staff = m_hooks.currentStaff();
    // Without a staff member the empty string makes line() show "-", while staffName() says in
    // words that nobody is logged in.
    return line(m_texts.current().text(tk::drawer_staff_code), staff ? staff->staffCode : QString());
}

QString AppDrawerController::uniqueIdLine() const
{
    return line(m_texts.current().text(tk::drawer_unique_id), m_config.state().deviceId);
}

QString AppDrawerController::localIpLine() const
{
    return line(m_texts.current().text(tk::drawer_local_ip), m_localIp);
}

QString AppDrawerController::serverLine() const
{
    // The server in use comes first, the saved address second. An absent URL becomes an empty
    // string here, so one test covers both an absent and an empty one; when the saved address is
    // empty too, line() shows "-".
    QString server = m_hooks.currentServerUrl().value_or(QString());
    if (server.isEmpty())
        server = m_config.state().savedIp;
    return line(m_texts.current().text(tk::drawer_server_info), server);
}

QVariantList AppDrawerController::entries() const
{
    const KdsLocalizations &texts = m_texts.current();
    QVariantList list;
    for (const Entry &entry : entriesFor(m_config.state().sysModelType)) {
        // The key is widened from Latin-1 into a temporary string, and the view of it is valid
        // only until this full expression ends.
        list.append(QVariantMap{{u"label"_s, texts.text(QStringView(QString::fromLatin1(entry.textKey)))},
                                {u"icon"_s, entry.icon},
                                {u"route"_s, entry.route}});
    }
    return list;
}

QString AppDrawerController::logoutText() const
{
    return m_texts.current().text(tk::logout);
}

QString AppDrawerController::backToDesktopText() const
{
    return m_texts.current().text(tk::drawer_back_to_desktop);
}

QString AppDrawerController::exitAppText() const
{
    return m_texts.current().text(tk::drawer_exit_app);
}

void AppDrawerController::activate(int index)
{
    // The list is rebuilt from the mode in effect now, so a position from a longer list may no
    // longer exist: 9 is the last entry for kds but out of range for ksm, which has 5. Such a tap
    // is ignored and the drawer stays as it is.
    const QList<Entry> list = entriesFor(m_config.state().sysModelType);
    if (index < 0 || index >= list.size())
        return;
    closeDrawer();
    m_router.push(list.at(index).route);
}

void AppDrawerController::logout()
{
    closeDrawer();
    runDetached(runLogout(), m_onUncaught);
}

QCoro::Task<void> AppDrawerController::runLogout()
{
    // The referred-to objects are bound to locals before the wait, because the members can't be
    // read afterwards if the controller has gone.
    const KdsLocalizations &texts = m_texts.current();
    Router &router = m_router;
    ShellHooks &hooks = m_hooks;
    const bool confirmed = co_await m_dialogs.confirm(texts.text(tk::drawer_confirm_logout),
                                                      texts.text(tk::drawer_logout_msg), texts.text(tk::cancel),
                                                      texts.text(tk::drawer_logout), DialogButtonStyle::danger);
    if (!confirmed)
        co_return;
    // The board that owned the drawer may be gone by now; the logout still completes. The link, the
    // saved credentials, the refresh timer and the printers stay as they are.
    if (hooks.resetDisplayStates)
        hooks.resetDisplayStates();
    // Comes after the reset, so the display states are cleared before the login screen is asked
    // for, and runs even when no reset hook is set.
    router.go(RouteTable::loginPath);
}

void AppDrawerController::backToDesktop()
{
    closeDrawer();
    // Needs no confirmation, as the window is only minimised and the program keeps running.
    runDetached(m_windowUtils.minimizeToDesktop(), m_onUncaught);
}

void AppDrawerController::exitApp()
{
    closeDrawer();
    runDetached(runExit(), m_onUncaught);
}

QCoro::Task<void> AppDrawerController::runExit()
{
    const KdsLocalizations &texts = m_texts.current();
    // Taken before the wait for the same reason as in runLogout(): after the confirmation only
    // this local is used, not the controller.
    merrow::WindowUtils &windowUtils = m_windowUtils;
    const bool confirmed = co_await m_dialogs.confirm(texts.text(tk::drawer_exit_app), texts.text(tk::exit_app_confirm),
                                                      texts.text(tk::cancel), texts.text(tk::exit_confirm));
    if (confirmed)
        co_await windowUtils.exitApp();
}

} // namespace kds
