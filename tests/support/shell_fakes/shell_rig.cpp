/*
 * Puts the application container and the screen assembly together over fakes and gives tests short
 * ways to drive them. The constructor builds the fakes, hands them to the container through
 * factories and keeps references for the tests; the base database is registered last and announced
 * only by openDatabase(). The setters write straight into the notifiers that the screens watch.
 * Time moves only when a test moves the manual clock, so settle(), waitForTaps() and drain() are
 * how timers, queued events and deferred deletions get their turn.
 */
#include "shell_fakes/shell_rig.h"
#include "kds_lines.h"
#include "orders_turn.h"

#include "await.h"
#include "fake_cashier/fake_cashier.h"

#include "composition/app_screens.h"
#include "engine/orders/kds_refresh_service.h"
#include "link/cashier_messages.h"
#include "merrow/core/exception_text.h"
#include "merrow/crash/crash_handler.h"
#include "records/kds_database.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {
// Before anything of the rig exists: the crash handler of an earlier test is gone.
std::shared_ptr<LogCapture> freshLogs()
{
    merrow::CrashHandler::resetForTests();
    return LogCapture::install();
}

std::unique_ptr<FakeDeviceEnvironment> kitchenPc(ManualClock &clock)
{
    auto environment = std::make_unique<FakeDeviceEnvironment>(clock, merrow::DevicePlatform::posix);
    // A VPN interface beside the LAN one, so code that picks a local address has a choice to make.
    environment->interfaces = FakeDeviceEnvironment::vpnAndLan();
    return environment;
}
} // namespace

// Members are built in the order of their declaration, and this depends on it. The references bind
// to the fakes before the container takes ownership of them, and they stay valid because moving a
// unique_ptr does not move its object. The container comes before the assembly, whose options
// connect to the container's refresh service. The platform parameter hides the method of the same
// name, hence this->platform.
ShellRig::ShellRig(std::function<void(kds::ScreenRegistry &)> registerFirst,
                   std::function<void(kds::AppContainer::Platform &)> platform)
    : logs(freshLogs())
    , m_prefs(std::make_unique<merrow::MemoryPreferencesStore>())
    , m_protection(std::make_unique<FakeProtectedStore>())
    , m_environment(kitchenPc(clock))
    , m_channel(std::make_unique<FakeWindowChannel>())
    , m_control(std::make_unique<FakeWindowControl>())
    , m_starter(std::make_unique<FakeProcessStarter>())
    , prefs(*m_prefs)
    , protection(*m_protection)
    , environment(*m_environment)
    , channel(*m_channel)
    , control(*m_control)
    , starter(*m_starter)
    , container(this->platform(platform))
    , assembly(container, options(std::move(registerFirst)))
    , config(&container.config())
    , state(container.state())
    , connection(container.connection())
    , init(&container.init())
    , texts(container.texts())
    , dialogs(assembly.dialogs())
    , router(&assembly.router())
    , theme(assembly.theme())
{
    // Opened once the configuration has loaded, so the start-up is the one the screens always saw.
    m_databases = std::make_unique<ShellDatabases>();
    // Registered but not yet announced: the container hears of the database only when a test calls
    // openDatabase().
    container.locator().registerSingleton<kds::KdsDatabase>(
        std::make_shared<kds::KdsDatabase>(m_databases->adapter(merrow::DatabaseCategory::base), clock));
    // The toolkit's start-up above routed the log elsewhere: the rig's capture takes it again.
    logs = LogCapture::install();
}

ShellRig::~ShellRig()
{
    // This runs before any member is destroyed, so the crash handler is reset while the container
    // and the log capture still exist.
    merrow::CrashHandler::resetForTests();
}

kds::KdsDatabase &ShellRig::openDatabase()
{
    kds::KdsDatabase &database = container.locator().get<kds::KdsDatabase>();
    if (!m_databaseOpened) {
        // Set before the announcement, so a nested call from databaseOpened() gets the database
        // without announcing it twice.
        m_databaseOpened = true;
        container.databaseOpened(database);
    }
    return database;
}

kds::AppContainer::Platform ShellRig::platform(const std::function<void(kds::AppContainer::Platform &)> &change)
{
    kds::AppContainer::Platform p;
    p.clock = &clock;
    // This factory and the five after it give their fake away, so each can serve one request only;
    // a second call would return a null pointer.
    p.preferences = [this] { return std::move(m_prefs); };
    p.protectedStore = [this] { return std::move(m_protection); };
    p.deviceEnvironment = [this](merrow::Clock &) { return std::move(m_environment); };
    p.windowChannel = [this] { return std::move(m_channel); };
    p.windowControl = [this] { return std::move(m_control); };
    p.processStarter = [this] { return std::move(m_starter); };
    // Made anew on each call, but every transport shares the rig's lan, where a test scripts the
    // answers.
    p.mdnsTransport = [this] { return std::make_unique<FakeMdnsTransport>(lan); };
    p.signatureVerifier = [] { return std::make_unique<FakeSignatureVerifier>(); };
    // Records the exit code instead of ending the test process.
    p.endProcess = [this](int code) { endedWith.append(code); };
    p.transport = &m_transport;
    p.deviceLocale = QLocale(QLocale::Chinese, QLocale::China);
    p.cloud = kds::CloudSettings{};
    p.screenSize = [] { return std::optional<QSizeF>(QSizeF(1920, 1080)); };
    p.audio.ttsEngine = [this] {
        auto engine = std::make_unique<FakeTtsEngine>(clock);
        // The caller owns the engine; the rig keeps a plain pointer, which is valid only as long
        // as that owner keeps the engine. The alarm player below works the same way.
        tts = engine.get();
        return engine;
    };
    p.audio.alarmPlayer = [this] {
        auto player = std::make_unique<FakeAlarmPlayer>(clock);
        alarm = player.get();
        return player;
    };
    // Applied last, so a test's changes win over the defaults above.
    if (change)
        change(p);
    return p;
}

kds::ShellAssembly::Options ShellRig::options(std::function<void(kds::ScreenRegistry &)> registerFirst)
{
    // Connected before the assembly exists, so refreshes started while the screens are being put
    // together are counted too.
    QObject::connect(&container.refresh(), &kds::KdsRefreshService::started, [this] { ++refreshStarts; });
    kds::ShellAssembly::Options o;
    o.errors = [this](std::exception_ptr error) { uncaught.append(merrow::exceptionText(error)); };
    o.registerScreens = [registerFirst = std::move(registerFirst)](kds::ScreenRegistry &screens) {
        if (registerFirst)
            registerFirst(screens);
        kds::registerAppScreens(screens);
    };
    return o;
}

void ShellRig::setAuthenticated(bool on)
{
    if (on)
        state.setAuthenticated();
    else
        state.resetData();
}

void ShellRig::setConnected(bool on)
{
    const auto next = on ? kds::WsConnectionState::connected : kds::WsConnectionState::disconnected;
    connection.setState(connection.state().copyWith({.connectionState = next}));
}

void ShellRig::setLines(QList<kds::SalesDetail> lines)
{
    kdstest::inOrdersTurn(state, [&] { state.updateSalesDetailList(kdstest::toLines(lines)); });
}

void ShellRig::setStore(const Json &content)
{
    // The decoder expects the whole reply, so the bare content is wrapped under its key first.
    const kds::StoreData data = kds::decodeStoreData(Json{{"content", content}});
    const kds::StoreMasterLists &master = data.master;
    // The batch stays open until the function returns and so spans all six updates. A list missing
    // from the content is skipped, which leaves the state's present one as it was.
    kds::KdsStateNotifier::Batch batch(state);
    if (master.spus)
        state.updateComSpuList(master.spus->get());
    if (master.skus)
        state.updateComSkuList(master.skus->get());
    if (master.categories)
        state.updateCategoryList(master.categories->get());
    if (master.tables)
        state.updateTableList(master.tables->get());
    if (master.areas)
        state.updateAreaList(master.areas->get());
    if (data.deviceItems)
        state.updateKdsDeviceItems(data.deviceItems->get());
}

void ShellRig::setStaff(const QString &code, const QString &name)
{
    kds::Staff staff;
    staff.staffCode = code;
    staff.staffName = name;
    state.updateStaff(staff);
}

void ShellRig::setServerUrl(const QString &url)
{
    connection.setState(connection.state().copyWith({.serverUrl = std::optional<QString>(url)}));
}

void ShellRig::setMode(kds::SysModelType mode, const QString &key)
{
    // Starts from the present configuration, so the language and the saved address survive the
    // change of mode.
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
    // The text must match exactly. A dialog without such a button also gives false and stays
    // unanswered.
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

void ShellRig::drain()
{
    // Three steps of 20 seconds make the minute. Events run before each step, so work woken by one
    // step can start its next wait in time for the following one to end it.
    for (int step = 0; step < 3; ++step) {
        QCoreApplication::processEvents();
        clock.advance(20'000);
    }
    settle();
}

bool ShellRig::connectCashier(FakeCashier &cashier)
{
    // Port 0 means the cashier is not listening yet; one that already listens is used as it is.
    if (cashier.port() == 0 && !cashier.listen())
        return false;
    (void)awaitTask(container.ws().connect(cashier.host(), cashier.port()), 5000);
    // The awaited result is dropped above, so the link's own state decides the answer.
    return container.ws().isConnected();
}

void ShellRig::waitForTaps()
{
    settle();
    // Read only after the first settle(), since work that was still queued may affect the gate.
    // With 300 ms left the clock moves by 300; with nothing left it stays put.
    const qint64 wait = router->taps().remainingMs();
    if (wait > 0)
        clock.advance(wait);
    settle();
}

void ShellRig::settle()
{
    // Due timers run first, so objects they pass to deleteLater() are gone within the same call.
    // Deferred deletions are sent explicitly because processEvents() alone does not deliver them.
    // The clock itself does not move here.
    clock.runDue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace kdstest
