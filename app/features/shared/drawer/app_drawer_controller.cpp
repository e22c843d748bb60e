/*
 * Backs a side drawer: it derives the text lines and a mode-dependent list of entries from the
 * shared notifiers whenever they are read, and runs the actions picked there. The constructor
 * starts following the config, the session, the connection and the texts, and looks up the local
 * address once. Each action first closes the drawer and then goes through guarded(), which asks
 * the staff gate, if one is set, before the action runs. Logout and exit ask for a confirmation
 * after that gate.
 */
#include "features/shared/drawer/app_drawer_controller.h"

#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/device/network_collector.h"
#include "merrow/platform/window_utils.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
const QString kNone = u"-"_s;
} // namespace

// The position in this list is the index that activate() receives, so entries() and activate()
// both build it here from the configured mode. The three common entries come first: index 3 is
// drawer_printer_manage in kds mode but drawer_kitchen_manage in ksm mode.
QList<AppDrawerController::Entry> AppDrawerController::entriesFor(SysModelType mode)
{
    QList<Entry> list = {
        {"drawer_system_settings", u"settings"_s, routes::kdsSettings},
        {"drawer_ops_assistant", u"build"_s, routes::kdsOps},
        {"drawer_remote_assist", u"support_agent"_s, routes::kdsRemoteAssist},
    };
    // There is no default label, so a compiler that checks enum switches can point out a mode
    // without a case. Such a mode would get just the three common entries, as tn and kdm do.
    switch (mode) {
    case SysModelType::kds:
        list += QList<Entry>{
            {"drawer_printer_manage", u"print"_s, routes::kdsPrinterDevice},
            {"drawer_category_position", u"category"_s, routes::kdsCategorySet},
            {"drawer_goods_sold_out", u"remove_shopping_cart"_s, routes::kdsCommodityStock},
            {"drawer_table_position", u"table_restaurant"_s, routes::kdsTableSlabSet},
            {"drawer_dish_settings", u"restaurant"_s, routes::kdsSkuItemSet},
            {"drawer_print_job", u"receipt_long"_s, routes::kdsPrintJobList},
            {"drawer_about_us", u"info"_s, routes::kdsAbout},
        };
        break;
    case SysModelType::ksm:
        list += QList<Entry>{
            {"drawer_kitchen_manage", u"tune"_s, routes::kdsFastSetting},
            {"drawer_category_position", u"category"_s, routes::kdsCategorySet},
        };
        break;
    case SysModelType::kqd:
        list.append({"drawer_pickup_queue", u"tune"_s, routes::kdsFastSetting});
        break;
    case SysModelType::tv:
        list.append({"drawer_call_settings", u"campaign"_s, routes::kdsCallSettings});
        break;
    case SysModelType::tn:
    case SysModelType::kdm:
        break;
    }
    return list;
}

AppDrawerController::AppDrawerController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state,
                                         CustomerDisplayStates displays, KdsConnectionNotifier &connection,
                                         merrow::WindowUtils &windowUtils, merrow::NetworkCollector &network,
                                         QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_config(config)
    , m_state(state)
    , m_displays(displays)
    , m_connection(connection)
    , m_windowUtils(windowUtils)
    , m_network(network)
{
    // Of the state, just the session slice is followed, because the staff member is all that the
    // drawer's lines read from it.
    followChanges(this, &AppDrawerController::changed, m_shown, m_config,
                  KdsStateSlices{m_state, unsigned(KdsStateSlice::session)}, m_connection, m_tools.texts);
    // Detached, as a constructor cannot await. Until the lookup ends m_localIp is empty and its
    // line shows "-".
    merrow::runDetached(lookUpLocalIp(), m_tools.errors);
}

// Empty both when nobody is logged in and when the staff record has no name, so callers need to
// test for empty text only.
QString AppDrawerController::staffNameText() const
{
    const std::optional<Staff> &staff = m_state.state().staff;
    return staff ? staff->staffName.value_or(QString()) : QString();
}

QString AppDrawerController::staffCodeText() const
{
    const std::optional<Staff> &staff = m_state.state().staff;
    return staff ? staff->staffCode.value_or(QString()) : QString();
}

merrow::Task<void> AppDrawerController::lookUpLocalIp()
{
    // The drawer may be deleted while the lookup waits. This pointer turns null then, and it is
    // checked before a member is touched again.
    QPointer<AppDrawerController> self(this);
    std::optional<QString> ip;
    try {
        ip = co_await m_network.getMainIp();
    } catch (...) {
        // No address: the line keeps "-".
        co_return;
    }
    if (!self || !ip || ip->isEmpty())
        co_return;
    m_localIp = *ip;
    // None of the followed notifiers knows this address, so its change is signalled by hand,
    // against the same m_shown that they use.
    signalIfChanged(this, &AppDrawerController::changed, m_shown);
}

void AppDrawerController::setOpen(bool open)
{
    // Closing a closed drawer ends here, so the actions can call closeDrawer() without a check,
    // and taps are not held when nothing moves.
    if (open == m_open)
        return;
    // Stored before the signal, so a handler that reads isOpen() sees the new value.
    m_open = open;
    // The drawer comes over the screen, or leaves it, as a screen does.
    m_tools.router.taps().hold();
    Q_EMIT openChanged();
}

// An empty value becomes "-": the label "IP" gives "IP: -", and with the value "10" it gives "IP:
// 10".
QString AppDrawerController::line(QString label, const QString &value) const
{
    return label + u": "_s + (value.isEmpty() ? kNone : value);
}

// The name "anna" gives "A", and an empty name gives "?". A first character stored as a surrogate
// pair takes two code units, and cutting after one would leave an invalid half.
QString AppDrawerController::avatarText() const
{
    const QString name = staffNameText();
    if (name.isEmpty())
        return u"?"_s;
    // The first character, surrogate pairs kept whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString AppDrawerController::staffName() const
{
    const QString name = staffNameText();
    return name.isEmpty() ? m_tools.texts.current().text(tk::not_logged_in) : name;
}

QString AppDrawerController::staffCodeLine() const
{
    return line(m_tools.texts.current().text(tk::drawer_staff_code), staffCodeText());
}

QString AppDrawerController::uniqueIdLine() const
{
    return line(m_tools.texts.current().text(tk::drawer_unique_id), m_config.state().deviceId);
}

QString AppDrawerController::localIpLine() const
{
    return line(m_tools.texts.current().text(tk::drawer_local_ip), m_localIp);
}

QString AppDrawerController::serverLine() const
{
    QString server = m_connection.state().serverUrl.value_or(QString());
    // A missing and an empty serverUrl both fall back to the saved address. If that is empty too,
    // line() shows "-".
    if (server.isEmpty())
        server = m_config.state().savedIp;
    return line(m_tools.texts.current().text(tk::drawer_server_info), server);
}

QVariantList AppDrawerController::entries() const
{
    const KdsLocalizations &texts = m_tools.texts.current();
    QVariantList list;
    for (const Entry &entry : entriesFor(m_config.state().sysModelType)) {
        // Labels are looked up by key on each read, so they follow the current language. The view
        // points into a temporary string, which lives until the end of this full expression.
        list.append(QVariantMap{{u"label"_s, texts.text(QStringView(QString::fromLatin1(entry.textKey)))},
                                {u"icon"_s, entry.icon},
                                {u"route"_s, entry.route}});
    }
    return list;
}

QString AppDrawerController::logoutText() const
{
    return m_tools.texts.current().text(tk::logout);
}

QString AppDrawerController::backToDesktopText() const
{
    return m_tools.texts.current().text(tk::drawer_back_to_desktop);
}

QString AppDrawerController::exitAppText() const
{
    return m_tools.texts.current().text(tk::drawer_exit_app);
}

void AppDrawerController::activate(int index)
{
    const QList<Entry> list = entriesFor(m_config.state().sysModelType);
    // An index outside the current mode's list is dropped and the drawer stays open. In tn mode
    // the valid range is 0 to 2.
    if (index < 0 || index >= list.size())
        return;
    closeDrawer();
    // The route is copied into the lambda because list is gone once this method returns, while the
    // gate may still be waiting for an answer.
    guarded([route = list.at(index).route](AppDrawerController &drawer) -> merrow::Task<void> {
        drawer.m_tools.router.push(route);
        co_return;
    });
}

void AppDrawerController::guarded(std::function<merrow::Task<void>(AppDrawerController &)> next)
{
    merrow::runDetached(runGuarded(std::move(next)), m_tools.errors);
}

// next is taken by value so that it lives in this coroutine's frame until its task ends. A lambda
// that is itself a coroutine, as in activate(), reads its captures from that stored object.
merrow::Task<void> AppDrawerController::runGuarded(std::function<merrow::Task<void>(AppDrawerController &)> next)
{
    if (m_gate) {
        QPointer<AppDrawerController> self(this);
        // A copy keeps the gate alive during the wait, even if setGate() replaces m_gate or the
        // drawer is deleted meanwhile.
        const StaffPasswordGate gate = *m_gate;
        const bool passed = co_await gate.ask();
        if (!self || !passed)
            co_return;
    }
    // The drawer exists at this point, but a next that waits itself may outlast it. That is why
    // runLogout() and runExit() take what they need into locals before their own wait.
    co_await next(*this);
}

void AppDrawerController::logout()
{
    closeDrawer();
    guarded([](AppDrawerController &drawer) { return drawer.runLogout(); });
}

merrow::Task<void> AppDrawerController::runLogout()
{
    // Everything used after the confirmation is taken here, since reading a member then could
    // touch a deleted drawer. The router and the state are references to objects that the drawer
    // does not own; the displays are a copy.
    const KdsLocalizations &texts = m_tools.texts.current();
    Router &router = m_tools.router;
    KdsStateNotifier &state = m_state;
    const CustomerDisplayStates displays = m_displays;
    const bool confirmed = co_await m_tools.dialogs.confirm(texts.text(tk::drawer_confirm_logout),
                                                            texts.text(tk::drawer_logout_msg), texts.text(tk::cancel),
                                                            texts.text(tk::drawer_logout), DialogButtonStyle::danger);
    if (!confirmed)
        co_return;
    // The board that owned the drawer may be gone by now; the logout still completes. The link, the
    // saved credentials, the refresh timer and the printers stay as they are.
    state.resetData();
    displays.reset();
    router.go(routes::kdsLogin);
}

// Unlike logout and exit, this asks for no confirmation after the gate.
void AppDrawerController::backToDesktop()
{
    closeDrawer();
    guarded([](AppDrawerController &drawer) { return drawer.m_windowUtils.minimizeToDesktop(); });
}

void AppDrawerController::exitApp()
{
    closeDrawer();
    guarded([](AppDrawerController &drawer) { return drawer.runExit(); });
}

merrow::Task<void> AppDrawerController::runExit()
{
    const KdsLocalizations &texts = m_tools.texts.current();
    // Taken before the wait for the same reason as in runLogout(): the drawer may be gone when the
    // answer comes.
    merrow::WindowUtils &windowUtils = m_windowUtils;
    const bool confirmed =
        co_await m_tools.dialogs.confirm(texts.text(tk::drawer_exit_app), texts.text(tk::exit_app_confirm),
                                         texts.text(tk::cancel), texts.text(tk::exit_confirm));
    if (confirmed)
        co_await windowUtils.exitApp();
}

} // namespace kds
