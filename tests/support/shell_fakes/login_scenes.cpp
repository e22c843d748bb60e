/*
 * Lists the login page's scenes, one for each look of the link and a few that go on to act on the
 * page. openLogin() writes the settings and the connection state directly, without any real
 * connection, and navigates last, so the page finds them in place when it is made. Scenes that
 * need more then use the returned controller, or open a field's keypad through the stage.
 */
#include "features/login/kds_login_controller.h"
#include "shell_fakes/shell_stage.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// The login screen of a kitchen display that connected to two cashier PCs before, its link as given.
kds::KdsLoginController *openLogin(ShellRig &rig, kds::WsConnectionState link, bool circuitOpen = false,
                                   std::optional<QString> error = std::nullopt, const QString &langset = QString())
{
    // The saved address below is the first of these two; login_switch_server later picks the
    // second.
    rig.prefs.setStringList(u"recent_server_ips"_s, {u"192.168.1.20"_s, u"192.168.1.10"_s});
    kds::KdsConfig config = rig.config->state();
    config.sysModelKey = u"KDS"_s;
    config.savedIp = u"192.168.1.20"_s;
    config.langset = langset;
    rig.config->setState(config);
    // The texts get the language directly as well, so they match the configuration before the page
    // is made.
    rig.texts.setLangset(langset);
    kds::KdsConnectionState state = rig.connection.state();
    state.connectionState = link;
    state.circuitOpen = circuitOpen;
    state.errorMessage = std::move(error);
    // Only an established link gets a server address here; the other states keep what the rig's
    // connection state already held.
    if (link == kds::WsConnectionState::connected)
        state.serverUrl = u"192.168.1.20:10002"_s;
    rig.connection.setState(state);
    rig.router->go(u"/kds/login"_s);
    return qobject_cast<kds::KdsLoginController *>(rig.router->current()->controller());
}

// Opens the keypad of the login screen's field with this name, once the page has laid itself out.
void openKeypad(ShellStage &stage, const QString &field)
{
    // The picture itself is thrown away; grabbing it makes the page lay itself out, so the field
    // has its place before the keypad opens.
    stage.grab();
    // The keypad is opened by method name, since the field is known here only as a QObject. Every
    // object with that name is opened, and nothing happens when there is none.
    for (QObject *found : stage.find(field))
        QMetaObject::invokeMethod(found, "open");
}

} // namespace

const QList<ShellScene> &loginScenes()
{
    using S = kds::WsConnectionState;
    // The list is built once, but each lambda runs later with the rig and stage handed to it, so
    // scenes share no state through it.
    static const QList<ShellScene> scenes = {
        {u"login_disconnected"_s, [](ShellRig &rig, ShellStage &) { openLogin(rig, S::disconnected); }},
        {u"login_connecting"_s, [](ShellRig &rig, ShellStage &) { openLogin(rig, S::connecting); }},
        {u"login_connected"_s, [](ShellRig &rig, ShellStage &) { openLogin(rig, S::connected); }},
        {u"login_reconnecting"_s, [](ShellRig &rig, ShellStage &) { openLogin(rig, S::reconnecting); }},
        {u"login_circuit_open"_s, [](ShellRig &rig, ShellStage &) { openLogin(rig, S::disconnected, true); }},
        {u"login_failed"_s,
         [](ShellRig &rig, ShellStage &) {
             openLogin(rig, S::disconnected, false, u"服务器连接失败，已重试 10 次"_s);
         }},
        {u"login_en_disconnected"_s,
         [](ShellRig &rig, ShellStage &) { openLogin(rig, S::disconnected, false, std::nullopt, u"en-GB"_s); }},
        {u"login_en_connected"_s,
         [](ShellRig &rig, ShellStage &) { openLogin(rig, S::connected, false, std::nullopt, u"en-GB"_s); }},
        {u"login_en_reconnecting"_s,
         [](ShellRig &rig, ShellStage &) { openLogin(rig, S::reconnecting, false, std::nullopt, u"en-GB"_s); }},
        {u"login_address_error"_s,
         [](ShellRig &rig, ShellStage &) {
             kds::KdsLoginController *login = openLogin(rig, S::disconnected);
             // Three numbers instead of four make the address incomplete; it has to be set before
             // connectToServer() is called.
             login->setAddress(u"192.168.1"_s);
             login->connectToServer();
         }},
        {u"login_switch_server"_s,
         [](ShellRig &rig, ShellStage &) {
             kds::KdsLoginController *login = openLogin(rig, S::connected);
             login->setAddress(u"192.168.1.10"_s);
             login->connectToServer();
         }},
        {u"login_exit_confirm"_s, [](ShellRig &rig, ShellStage &) { openLogin(rig, S::disconnected)->exitProgram(); }},
        // The keypads of the address and of the password open, as a tap on their fields opens them.
        {u"login_address_keypad"_s,
         [](ShellRig &rig, ShellStage &stage) {
             openLogin(rig, S::disconnected);
             openKeypad(stage, u"addressField"_s);
         }},
        {u"login_en_address_keypad"_s,
         [](ShellRig &rig, ShellStage &stage) {
             openLogin(rig, S::connected, false, std::nullopt, u"en-GB"_s);
             openKeypad(stage, u"addressField"_s);
         }},
        {u"login_password_keypad"_s,
         [](ShellRig &rig, ShellStage &stage) {
             openLogin(rig, S::connected);
             openKeypad(stage, u"passwordField"_s);
         }},
    };
    return scenes;
}

} // namespace kdstest
