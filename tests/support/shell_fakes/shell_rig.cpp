#include "shell_fakes/shell_rig.h"

#include "merrow/core/exception_text.h"
#include "merrow/crash/crash_handler.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace kdstest {

QCoro::Task<merrow::DeviceInfo> InstantDeviceInfo::collectAll()
{
    merrow::DeviceInfo info;
    info.deviceId = u"a1b2c3d4e5f60718"_s;
    co_return info;
}

ShellRig::ShellRig()
    : logs(LogCapture::install())
    , texts(QLocale(QLocale::Chinese, QLocale::China))
    , dialogs(clock)
    , settings()
    , theme(&settings)
{
    merrow::CrashHandler::resetForTests();
    kds::KdsConfigNotifier::Hooks configHooks;
    configHooks.screenSize = [] { return std::optional<QSizeF>(QSizeF(1920, 1080)); };
    config = std::make_unique<kds::KdsConfigNotifier>(prefs, protection, clock, deviceInfo, configHooks);
    router = std::make_unique<kds::Router>(clock, [this] { return authenticated; });
    router->observeDialogs(dialogs);
    init = std::make_unique<kds::KdsInitNotifier>(clock, *config);
    windowUtils = std::make_unique<merrow::WindowUtils>(channel, control, starter, clock,
                                                        [this](int code) { endedWith.append(code); });

    hooks.isAuthenticated = [this] { return authenticated; };
    hooks.salesDetailList = [this] { return lines; };
    hooks.staff = [this] { return staff; };
    hooks.serverUrl = [this] { return serverUrl; };
    hooks.resetDisplayStates = [this] {
        ++resets;
        authenticated = false;
        staff.reset();
        lines.clear();
        hooks.notifyChanged();
    };
    hooks.startAutoRefresh = [this] { ++refreshStarts; };
    hooks.checkDiskOnce = [this] { ++diskChecks; };

    kds::ShellScreenDeps deps{prefs, *config, texts, *windowUtils, *router, dialogs, *init, hooks, {}, {}, {}};
    deps.mainIp = [this]() -> QCoro::Task<std::optional<QString>> {
        if (mainIpFails)
            throw std::runtime_error("no network");
        const std::optional<QString> ip = mainIp;
        co_return ip;
    };
    deps.requestClose = [this] { ++closeRequests; };
    deps.onUncaught = [this](std::exception_ptr error) { uncaught.append(merrow::exceptionText(error)); };
    screens = std::make_unique<kds::ShellScreens>(deps);
    screens->registerScreens();
}

ShellRig::~ShellRig()
{
    router.reset();
    merrow::CrashHandler::resetForTests();
}

void ShellRig::setAuthenticated(bool on)
{
    authenticated = on;
    hooks.notifyChanged();
}

void ShellRig::setMode(kds::SysModelType mode, const QString &key)
{
    kds::KdsConfig next = config->state();
    next.sysModelType = mode;
    next.sysModelKey = key;
    config->setState(next);
}

bool ShellRig::answer(const QString &buttonText)
{
    kds::DialogRequest *request = dialogs.current();
    if (!request)
        return false;
    const qsizetype index = request->buttonTexts().indexOf(buttonText);
    if (index < 0)
        return false;
    request->answer(int(index));
    return true;
}

QString ShellRig::currentDialogTitle() const
{
    return dialogs.current() ? dialogs.current()->title() : QString();
}

QStringList ShellRig::routeLog() const
{
    QStringList lines;
    for (const QString &message : logs->messages()) {
        if (message.startsWith(u"[UI] "_s) || message.startsWith(u"[SECURITY] "_s)
            || message.startsWith(u"[PERFORMANCE] "_s))
            lines.append(message);
    }
    return lines;
}

void ShellRig::settle()
{
    clock.runDue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace kdstest
