/*
 * Ties four router paths to QML pages and to factories that build a controller for each page. The
 * collaborators come in once through the constructor and are kept in m_deps, from which both the
 * factories and the drawer draw. Registration also links the display state to the router, so it
 * belongs before navigation starts.
 */
#include "features/shell/shell_screens.h"

#include "core/router/router.h"
#include "features/kds/state/kds_config_notifier.h"
#include "features/shell/kds_about_controller.h"
#include "features/shell/kds_home_controller.h"
#include "features/shell/kds_select_model_controller.h"
#include "features/shell/shell_hooks.h"
#include "merrow/platform/window_utils.h"

using namespace Qt::StringLiterals;

namespace kds {

ShellScreens::ShellScreens(ShellScreenDeps deps)
    : m_deps(std::move(deps))
{ }

QUrl ShellScreens::sourceOf(const QString &qmlFile)
{
    return QUrl(u"qrc:/qt/qml/Kds/features/shell/"_s + qmlFile);
}

void ShellScreens::registerScreens()
{
    // The factories capture this copy and not the ShellScreens object, so they do not depend on
    // its lifetime. The reference members of the copy still point at the same services, which must
    // therefore outlive the router's use of the factories.
    const ShellScreenDeps d = m_deps;
    d.router.registerScreen(u"/"_s, sourceOf(u"KdsSplashPage.qml"_s), [d](const RouteContext &) -> QObject * {
        KdsConfigNotifier &config = d.config;
        merrow::WindowUtils &windowUtils = d.windowUtils;
        const ErrorSink sink = d.onUncaught;
        return new KdsSplashController(d.init, d.preferences, [&config] { return config.state(); }, d.texts,
                                       d.router, d.dialogs, d.hooks, KdsSplashController::defaultPolicyLoader(),
                                       d.requestClose, d.onUncaught,
                                       [&windowUtils, sink] { runDetached(windowUtils.exitApp(), sink); });
    });
    d.router.registerScreen(u"/kds/select-model"_s, sourceOf(u"KdsSelectModelPage.qml"_s),
                            [d](const RouteContext &) -> QObject * {
                                return new KdsSelectModelController(d.config, d.texts, d.router, d.dialogs,
                                                                    d.windowUtils, d.onUncaught);
                            });
    d.router.registerScreen(u"/kds/home"_s, sourceOf(u"KdsHomePage.qml"_s), [d](const RouteContext &) -> QObject * {
        return new KdsHomeController(d.config, d.texts, d.router, d.hooks);
    });
    d.router.registerScreen(u"/kds/about"_s, sourceOf(u"KdsAboutPage.qml"_s), [d](const RouteContext &) -> QObject * {
        return new KdsAboutController(d.config, d.texts);
    });
    // A change of the display state makes the router evaluate its guard again at once, without
    // waiting for the next navigation.
    QObject::connect(&d.hooks, &ShellHooks::changed, &d.router, &Router::refreshAuth);
}

AppDrawerController *ShellScreens::createDrawer(QObject *parent) const
{
    const ShellScreenDeps &d = m_deps;
    return new AppDrawerController(d.config, d.texts, d.router, d.dialogs, d.windowUtils, d.hooks, d.mainIp,
                                   d.onUncaught, parent);
}

} // namespace kds
