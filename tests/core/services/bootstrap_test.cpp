#include "audio_fakes/fake_tts_engine.h"
#include "await.h"
#include "composition/app_bootstrap.h"
#include "composition/app_container.h"
#include "core/l10n/kds_texts.h"
#include "core/theme/app_settings.h"
#include "core/window/window_manager.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/printing/print_template.h"
#include "engine/state/kds_state_notifier.h"
#include "kds_version.h"
#include "link/kds_ws_service.h"
#include "manual_clock.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/database/multi_database_manager.h"
#include "merrow/network/http_framework.h"
#include "merrow/platform/preferences_store.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/faulty_vfs.h"
#include "merrow_core/toolkit_sandbox.h"
#include "platform_fakes/fake_device_environment.h"
#include "platform_fakes/fake_system.h"
#include "print_records.h"
#include "records/kds_config_codec.h"
#include "records/kds_database.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A window manager that writes down what it is asked, and can be made to fail or to report a window
// that is full screen, maximised and minimised.
class RecordingWindowManager final : public WindowManager
{
public:
    QStringList calls;
    bool failInit = false;
    bool odd = false; // full screen, maximised and minimised at once

    void ensureInitialized() override
    {
        calls.append(u"ensureInitialized"_s);
        if (failInit)
            throw std::runtime_error("no window manager here");
    }
    merrow::Task<void> waitUntilReadyToShow() override
    {
        calls.append(u"waitUntilReadyToShow"_s);
        co_return;
    }
    void hideTitleBarKeepButtons() override { calls.append(u"hideTitleBar"_s); }
    bool isFullScreen() override { return odd; }
    void setFullScreen(bool on) override { calls.append(on ? u"fullScreen"_s : u"leaveFullScreen"_s); }
    bool isMaximized() override { return odd; }
    void unmaximize() override { calls.append(u"unmaximize"_s); }
    bool isMinimized() override { return odd; }
    void restore() override { calls.append(u"restore"_s); }
    void setSize(QSize size) override { calls.append(u"size %1x%2"_s.arg(size.width()).arg(size.height())); }
    void center() override { calls.append(u"center"_s); }
    void setTransparentBackground() override { calls.append(u"transparent"_s); }
    void setSkipTaskbar(bool skip) override { calls.append(skip ? u"skipTaskbar"_s : u"inTaskbar"_s); }
    void show() override { calls.append(u"show"_s); }
    void focus() override { calls.append(u"focus"_s); }
};

// One start of the program in a folder of its own, on fakes of the machine.
struct StartupRun
{
    explicit StartupRun(const QString &baseDir, WindowManager *windowManager = nullptr,
                        AppBootstrap::BuildApp buildApp = {})
    {
        merrow::HttpFramework::resetForTests();
        AppContainer::Platform platform;
        platform.clock = &clock;
        platform.baseDir = baseDir;
        platform.preferences = [this] {
            auto store = std::make_unique<merrow::MemoryPreferencesStore>();
            preferences = store.get();
            return store;
        };
        platform.protectedStore = [] { return std::make_unique<kdstest::FakeProtectedStore>(); };
        platform.deviceEnvironment = [this](merrow::Clock &) {
            return std::make_unique<kdstest::FakeDeviceEnvironment>(clock, merrow::DevicePlatform::posix);
        };
        platform.deviceLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        platform.cloud = CloudSettings{};
        platform.processStarter = [this] {
            auto starter = std::make_unique<kdstest::FakeProcessStarter>();
            processes = starter.get();
            return starter;
        };
        platform.windowChannel = [this] {
            auto channel = std::make_unique<kdstest::FakeWindowChannel>();
            channel->replies.insert(u"exitProcess"_s, merrow::ChannelReply::success(true));
            host = channel.get();
            return channel;
        };
        platform.windowControl = [] { return std::make_unique<kdstest::FakeWindowControl>(); };
        // The order engine's voice service, when a test makes it, speaks nowhere.
        platform.audio.ttsEngine = [this] { return std::make_unique<kdstest::FakeTtsEngine>(clock); };
        platform.audio.alarmPlayer = [this] { return std::make_unique<kdstest::FakeAlarmPlayer>(clock); };
        container = std::make_unique<AppContainer>(platform);
        AppBootstrap::Options options;
        options.windowManager = windowManager;
        options.buildApp = std::move(buildApp);
        bootstrap = std::make_unique<AppBootstrap>(*container, engine, options);
    }
    ~StartupRun()
    {
        QTest::qWait(10); // lets detached work of the start-up end
        merrow::HttpFramework::resetForTests();
    }

    bool start()
    {
        bootstrap->start();
        return QTest::qWaitFor([this] { return bootstrap->isFinished(); }, 10000);
    }

    kdstest::ManualClock clock;
    merrow::MemoryPreferencesStore *preferences = nullptr;
    kdstest::FakeProcessStarter *processes = nullptr;
    kdstest::FakeWindowChannel *host = nullptr;
    QQmlApplicationEngine engine;
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<AppBootstrap> bootstrap;
};

} // namespace

class BootstrapTest : public QObject
{
    Q_OBJECT

    // Position of the first console line holding text, -1 when none.
    qsizetype lineOf(const QString &text) const
    {
        const QStringList &lines = m_sandbox->consoleLines;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(text))
                return i;
        return -1;
    }

    QString base() const { return m_dir->path(); }

    void writeUnopenableBaseDatabase()
    {
        QDir().mkpath(base() + u"/databases"_s);
        QFile file(base() + u"/databases/pos_base.db"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        m_sandbox.reset();
        m_dir.reset();
    }

    // The steps run in their order and only then is the screen tree built.
    void start_runsItsStepsInOrderAndThenBuildsTheRoot()
    {
        StartupRun run(base());
        QVERIFY(run.start());
        QVERIFY(run.bootstrap->hasSucceeded());
        QCOMPARE(run.engine.rootObjects().size(), 1);
        QVERIFY(merrow::CrashHandler::isStarted());
        QCOMPARE(merrow::CrashHandler::crashCount(), 0);
        QVERIFY(!merrow::CrashHandler::isStartupPageShowing());

        const qsizetype migrated = lineOf(u"迁移完成: pos_base v0 -> v20"_s);
        const qsizetype maintained = lineOf(u"[维护] 每日清理完成（2 个任务，日期 2026-12-14）"_s);
        const qsizetype crashDir = lineOf(u"[APP] 崩溃日志目录: "_s + base() + u"/crashes"_s);
        const qsizetype started = lineOf(u"[APP] 应用启动 - {\"time\":\"2026-12-14T09:30:00.000"_s);
        const qsizetype done = lineOf(u"[APP] merrow 初始化完成"_s);
        QVERIFY2(migrated >= 0 && maintained > migrated && crashDir > maintained && started > crashDir
                     && done > started,
                 qPrintable(m_sandbox->consoleLines.join(u'\n')));
        QVERIFY(m_sandbox->consoleLines.at(started).contains(u"\"initCostMs\":0}"_s));

        // What the screens get is what the start-up made.
        AppContainer &c = *run.container;
        QCOMPARE(&c.database(), &c.locator().get<KdsDatabase>());
        QCOMPARE(&c.preferences(), &c.locator().get<merrow::PreferencesStore>());
        QCOMPARE(&c.locator().get<WsApiService>(), &c.wsApi());
        QCOMPARE(&c.locator().get<PrintService>(), &c.printSender());
        // The order engine prints through the one kitchen print service.
        QCOMPARE(&c.ticketPrinting(), static_cast<KdsTicketPrinting *>(&c.kdsPrint()));
        // Only the located services are in the locator.
        QVERIFY(!c.locator().isRegistered<merrow::MultiDatabaseManager>());
        QVERIFY(!c.locator().isRegistered<merrow::DatabaseAdapter>());
        QCOMPARE(&c.preferences(), run.preferences);
        QCOMPARE(run.preferences->getString(u"daily_maintenance_last_date"_s), u"2026-12-14"_s);
        QVERIFY(run.preferences->contains(u"kds_config"_s));
        QVERIFY(QFile::exists(base() + u"/logs"_s));
    }

    // An unopenable base database stops the start-up: the start-up error page, no screen tree.
    void unopenableBaseDatabase_showsTheStartupErrorPageAndNoScreenTree()
    {
        writeUnopenableBaseDatabase();
        {
            StartupRun run(base());
            QVERIFY(run.start());
            QVERIFY(!run.bootstrap->hasSucceeded());
            QVERIFY(run.engine.rootObjects().isEmpty());
            QVERIFY(!merrow::CrashHandler::isStarted());
            QVERIFY(merrow::CrashHandler::isStartupPageShowing());
            QQuickItem *page = merrow::CrashHandler::currentStartupPage();
            QCOMPARE(page->findChild<QObject *>(u"title"_s)->property("text").toString(),
                     u"启动阶段异常 (zoneUncaught)"_s);
            QCOMPARE(merrow::CrashHandler::crashCount(), 1);
            QVERIFY(QFile::exists(base() + u"/crash_count.txt"_s));
            QCOMPARE(QDir(base() + u"/crashes"_s).entryList({u"crash_*.json"_s}).size(), 1);
            QCOMPARE(lineOf(u"[APP] 崩溃日志目录"_s), -1);
            QCOMPARE(lineOf(u"[APP] 应用启动"_s), -1);
        }

        // The next start (a new process) that succeeds clears the count of failed starts.
        m_sandbox.reset();
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        QVERIFY(QFile::remove(base() + u"/databases/pos_base.db"_s));
        StartupRun next(base());
        QVERIFY(next.start());
        QVERIFY(next.bootstrap->hasSucceeded());
        QCOMPARE(merrow::CrashHandler::crashCount(), 0);
        QVERIFY(!QFile::exists(base() + u"/crash_count.txt"_s));
    }

    // A full disk while the tables are first made fails the start-up instead of going on without them;
    // the page says what went wrong.
    void diskFullAtFirstCreation_showsTheStartupErrorPage()
    {
        kdstest::FaultyVfs vfs;
        vfs.failWrites(13); // SQLITE_FULL
        StartupRun run(base());
        QVERIFY(run.start());
        QVERIFY(!run.bootstrap->hasSucceeded());
        QVERIFY(run.engine.rootObjects().isEmpty());
        QVERIFY(merrow::CrashHandler::isStartupPageShowing());
        const QString shown = merrow::CrashHandler::currentStartupPage()
                                  ->findChild<QObject *>(u"errorText"_s)
                                  ->property("text")
                                  .toString();
        QVERIFY2(shown.startsWith(u"磁盘已满或读写出错，无法使用数据库，无法建立数据表(base): "_s), qPrintable(shown));
        QCOMPARE(lineOf(u"[APP] 应用启动"_s), -1);
        QVERIFY(lineOf(u"建表失败(base)"_s) >= 0);
    }

    // With no main window yet, the page fills a window of its own, full screen.
    void startupErrorPage_isFullScreen()
    {
        writeUnopenableBaseDatabase();
        StartupRun run(base());
        QVERIFY(run.start());
        QQuickItem *page = merrow::CrashHandler::currentStartupPage();
        QVERIFY(page && page->window());
        QTRY_COMPARE(page->window()->visibility(), QWindow::FullScreen);
        QTRY_COMPARE(page->size(), QSizeF(page->window()->size()));
    }

    // Retry starts the program afresh: a new instance told to wait for this one, and this one ends.
    void startupErrorPage_retry_startsTheProgramAfresh()
    {
        writeUnopenableBaseDatabase();
        StartupRun run(base());
        QVERIFY(run.start());
        QObject *controller = merrow::CrashHandler::currentStartupPage()->property("controller").value<QObject *>();
        QVERIFY(controller);
        QVERIFY(QMetaObject::invokeMethod(controller, "retryStart"));
        // The failed start still counts: failures through retries reach "清除数据后重试".
        QCOMPARE(merrow::CrashHandler::crashCount(), 1);
        QVERIFY(QFile::exists(base() + u"/crash_count.txt"_s));
        QVERIFY(run.processes);
        QCOMPARE(run.processes->directStarts.size(), 1);
        QCOMPARE(run.processes->directStarts.first().program, run.processes->appPath);
        QCOMPARE(run.processes->directStarts.first().arguments, QStringList{u"--restart-after-pid=4242"_s});
        // The new instance gets its moment, then this one ends through the host.
        QVERIFY(QTest::qWaitFor(
            [&run] {
                run.clock.advance(50);
                return run.host->calls == QStringList{u"exitProcess"_s};
            },
            5000));
        // Nothing was cleared.
        QVERIFY(QFile::exists(base() + u"/databases/pos_base.db"_s));
    }

    // Clear data empties the preferences and sets the database files aside (kept, not deleted), then
    // starts afresh like retry.
    void startupErrorPage_clearData_setsTheDataAsideAndStartsAfresh()
    {
        writeUnopenableBaseDatabase();
        StartupRun run(base());
        QVERIFY(run.start());
        QVERIFY(run.preferences->setString(u"kds_config"_s, u"{}"_s));
        QObject *controller = merrow::CrashHandler::currentStartupPage()->property("controller").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(controller, "clearDataRetry"));
        QCOMPARE(run.preferences->values(), Json::object());
        const QString aside = base() + u"/databases/cleared-20261214-093000"_s;
        QVERIFY(!QFile::exists(base() + u"/databases/pos_base.db"_s));
        QFile kept(aside + u"/pos_base.db"_s);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(8192, 'x'));
        QCOMPARE(run.processes->directStarts.size(), 1);
        QVERIFY(QTest::qWaitFor(
            [&run] {
                run.clock.advance(50);
                return run.host->calls == QStringList{u"exitProcess"_s};
            },
            5000));
    }

    // Two versions: the installed package's ("1.1.6+1": the executable's version block, what the platform
    // reports of the program) and the fixed one the display reports to the cashier PC, in the crash record and
    // on the about page ("1.0.3"), which a cashier PC may decide by and so never follows the package.
    void versions_thePackagesAndTheOneReportedToTheCashier()
    {
        QCOMPARE(QStringLiteral(KDS_PACKAGE_VERSION), u"1.1.6"_s);
        QCOMPARE(QStringLiteral(KDS_PACKAGE_BUILD_NUMBER), u"1"_s);
        QCOMPARE(readAppVersion(), u"1.0.3"_s);
        QCOMPARE(AppBootstrap::crashAppInfo().appVersion, u"1.0.3"_s);
        QCOMPARE(KdsWsContext().appVersion, u"1.0.3"_s);
    }

    void rootThatCannotBeBuilt_isReportedAndTheStartIsNotMarkedDone()
    {
        StartupRun run(base(), nullptr, [](AppContainer &, QQmlApplicationEngine &) {
            throw std::runtime_error("Main.qml: syntax error");
        });
        QVERIFY(run.start());
        QVERIFY(!run.bootstrap->hasSucceeded());
        QVERIFY(!merrow::CrashHandler::isStarted());
        QVERIFY(merrow::CrashHandler::isStartupPageShowing());
        QCOMPARE(merrow::CrashHandler::currentStartupPage()->findChild<QObject *>(u"errorText"_s)->property("text"),
                 QVariant(u"Main.qml: syntax error"_s));
    }

    void windowSetUp_followsItsOrder_andEndsShownFocusedFullScreen()
    {
        RecordingWindowManager wm;
        wm.odd = true;
        StartupRun run(base(), &wm);
        QVERIFY(run.start());
        // The root window is made hidden and left to the manager to show (this one only writes it down).
        auto *window = qobject_cast<QWindow *>(run.engine.rootObjects().first());
        QVERIFY(window && !window->isVisible());
        QCOMPARE(
            wm.calls,
            (QStringList{u"ensureInitialized"_s, u"waitUntilReadyToShow"_s, u"hideTitleBar"_s, u"leaveFullScreen"_s,
                         u"unmaximize"_s, u"restore"_s, u"size 1280x720"_s, u"center"_s, u"fullScreen"_s,
                         u"transparent"_s, u"inTaskbar"_s, u"show"_s, u"focus"_s, u"fullScreen"_s}));
    }

    void failingWindowManager_doesNotStopTheStart()
    {
        RecordingWindowManager wm;
        wm.failInit = true;
        StartupRun run(base(), &wm);
        QVERIFY(run.start());
        QVERIFY(run.bootstrap->hasSucceeded());
        QCOMPARE(wm.calls, QStringList{u"ensureInitialized"_s});
        QCOMPARE(run.engine.rootObjects().size(), 1);
        // The root window, made hidden, is shown without the manager.
        auto *window = qobject_cast<QWindow *>(run.engine.rootObjects().first());
        QVERIFY(window && window->isVisible());
    }

    // Without a window at start-up the window manager keeps its calls for the window the root makes.
    void qtWindowManager_appliesItsKeptCallsToTheRootWindow()
    {
        StartupRun run(base());
        QVERIFY(run.start());
        auto *window = qobject_cast<QQuickWindow *>(run.engine.rootObjects().first());
        QVERIFY(window);
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
        // Nothing composes a transparent window here (offscreen): the page background stays.
        QVERIFY(window->color().alpha() == 255);
        QVERIFY(!(window->flags() & Qt::Tool));
    }

    // A transparent window only where the platform composes it, and only on a surface made with an
    // alpha channel: a window already shown without one would turn black.
    void transparentBackground_onlyWhereThePlatformComposesIt()
    {
        const QColor page(0xF5, 0xF5, 0xF5);
        {
            QtWindowManager wm([] { return false; });
            wm.setTransparentBackground();
            QQuickWindow window;
            window.setColor(page);
            wm.attachWindow(&window);
            QCOMPARE(window.color(), page);
        }
        {
            QtWindowManager wm([] { return true; });
            QQuickWindow shown;
            shown.setColor(page);
            shown.show();
            wm.attachWindow(&shown);
            wm.setTransparentBackground(); // too late for this window's surface
            QCOMPARE(shown.color(), page);
        }
        {
            QtWindowManager wm([] { return true; });
            wm.setTransparentBackground(); // before the window exists
            QQuickWindow window;
            window.setColor(page);
            wm.attachWindow(&window);
            window.show();
            QVERIFY(window.requestedFormat().alphaBufferSize() > 0);
            QCOMPARE(window.color(), QColor(Qt::transparent));
            QQuickWindow::setDefaultAlphaBuffer(false);
        }
    }

    void screensLanguage_followsTheConfiguration()
    {
        StartupRun run(base());
        QVERIFY(run.start());
        KdsTexts &texts = run.container->texts();
        QCOMPARE(texts.localeCode(), u"en"_s); // the device's language while none is configured
        QVERIFY(kdstest::awaitTask(run.container->config().edit([](KdsConfig &c) { c.langset = u"ja-JP"_s; })).ok());
        QCOMPARE(texts.localeCode(), u"ja"_s);
    }

    // Screens built in a test without the start-up still get a configuration (the display-scope load
    // ends silently without a database).
    void containerWithoutDatabase_stillGivesTheConfiguration()
    {
        StartupRun run(base());
        KdsConfigNotifier &config = run.container->config();
        QCOMPARE(config.state().printJobRetentionDays, 30);
        QCOMPARE(&run.container->config(), &config);
        QVERIFY_THROWS_EXCEPTION(ServiceLocatorError, run.container->database());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, run.container->dailyMaintenance());
    }

    void databaseServices_reachTheEngineAndTheConfiguration_data()
    {
        QTest::addColumn<bool>("madeBeforeTheDatabase");
        QTest::newRow("made after it opens, as the screens make them") << false;
        QTest::newRow("made before it opens") << true;
    }

    // The start-up's second phase hands the services over the open base database to the order engine and
    // the configuration, whether they were made before it opened or after: the older display-scope mirror
    // moves into its table, and the local printers load with the printing engine's template catalogue, so
    // that an old printer without a paper width gets its template's, in memory and in its row, while one
    // that has a width keeps it.
    void databaseServices_reachTheEngineAndTheConfiguration()
    {
        QFETCH(bool, madeBeforeTheDatabase);
        StartupRun run(base(), nullptr, [](AppContainer &, QQmlApplicationEngine &) {});
        AppContainer &c = *run.container;
        KdsConfig stored = KdsConfig::initial();
        stored.dwCategoryIsshowMap = u"{\"12\":1}"_s;
        stored.printTemplateJson = PrintTemplateManager::templatesToJson(
            {{u"kitchen"_s, {PrintTemplateManager::defaultTemplate(u"K58"_s, u"窄票"_s, 58)}}});
        QVERIFY(c.preferences().setString(u"kds_config"_s, JsonEncoder::convert(stored.toMap())));
        if (madeBeforeTheDatabase) {
            c.config();
            c.orderLoads();
        }
        QVERIFY(run.start());
        QVERIFY(run.bootstrap->hasSucceeded());
        KdsDatabase &database = c.database();
        QTRY_COMPARE(kdstest::awaitTask(database.displayScopeDao().getByType(u"C"_s)).size(), 1);

        const Printer old = kdstest::printerWithoutPaperWidth(u"P1"_s, u"K58"_s);
        Printer fixed = old;
        fixed.id = u"P2"_s;
        fixed.paperWidth = 80;
        kdstest::awaitTask(database.insertPrinter(old));
        kdstest::awaitTask(database.insertPrinter(fixed));
        kdstest::awaitTask(c.orderLoads().loadLocalPrintersToMemory());
        const QList<Printer> &inMemory = c.state().state().localPrinterList;
        QCOMPARE(inMemory.size(), 2);
        QCOMPARE(inMemory[0].paperWidth, 58);
        QCOMPARE(inMemory[1].paperWidth, 80);
        const QList<Printer> rows = kdstest::awaitTask(database.getPrinters());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].paperWidth, 58);
        QCOMPARE(rows[1].paperWidth, 80);
        QVERIFY(lineOf(u"[KDS] 纸张宽度迁移完成 回填台数:1"_s) >= 0);
    }

    // Services are destroyed in the reverse order of their declaration, whatever order they were made in:
    // a holder goes before what it was built on.
    void container_destroysItsServicesInReverseOfTheirDeclaration()
    {
        StartupRun run(base());
        AppContainer &c = *run.container;
        QStringList gone;
        const auto record = [&gone](QObject *object, const QString &name) {
            QObject::connect(object, &QObject::destroyed, [&gone, name] { gone.append(name); });
        };
        record(&c.connection(), u"connection"_s); // makes the link, the configuration and the state first
        record(&c.ws(), u"link"_s);
        record(&c.config(), u"configuration"_s);
        record(&c.state(), u"state"_s);
        run.bootstrap.reset();
        run.container.reset();
        QCOMPARE(gone, (QStringList{u"connection"_s, u"link"_s, u"configuration"_s, u"state"_s}));
    }

private:
    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
    std::unique_ptr<QTemporaryDir> m_dir;
};

KDS_TEST_CLASS(BootstrapTest)
#include "bootstrap_test.moc"
