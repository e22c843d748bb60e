/*
 * Drives the crash handler through complete crashes and checks what each leaves behind: log
 * records, crash files, the count of failed starts, and the page, notice or dialog on the screen.
 * The handler and the file writer are used through static calls, so startRun() resets both and
 * sets them up again to stand for a new program run. Before setStarted(true) a crash counts as a
 * failed start and may open the start-up page; after it a crash leads to a notice and from there
 * to the details dialog. Tests press buttons by invoking methods on a view's controller, and time
 * moves only when the manual clock is advanced.
 */
#include "crash_test_helpers.h"
#include "manual_clock.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_guarded_application.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/log/log_service.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_json.h"
#include "test_registry.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// A missing root or child gives a text such as "<missing heading>", so a failed comparison names
// the item that was not found.
QString textOf(QQuickItem *root, const char *name)
{
    QObject *child = root ? root->findChild<QObject *>(QLatin1String(name)) : nullptr;
    return child ? child->property("text").toString() : u"<missing %1>"_s.arg(QLatin1String(name));
}

bool visibleOf(QQuickItem *root, const char *name)
{
    // isVisible() also takes the parents into account, so an item inside a hidden parent counts as
    // hidden. A null root or a missing item gives false too.
    auto *child = root ? root->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    return child && child->isVisible();
}

// The views carry their logic in an object held by the "controller" property. Tests read its flags
// and call its methods by name, which needs no header of the controller's class.
QObject *controllerOf(QQuickItem *view)
{
    return view ? view->property("controller").value<QObject *>() : nullptr;
}

QStringList crashFiles(const QString &dir)
{
    // The pattern leaves out crash.log, so the size of the list is the number of crashes written.
    // A folder that doesn't exist gives an empty list.
    return QDir(dir + u"/crashes"_s).entryList({u"crash_*.json"_s}, QDir::Files);
}

// The texts the application would give: with a context some are marked so the test can tell them apart.
CrashStrings markedStrings(QObject *context)
{
    // Fields not set below keep their defaults. In the details dialog the copy button therefore
    // reads "复制全部·" while the title stays "异常详情".
    CrashStrings s;
    if (context) {
        s.copyAll = u"复制全部·"_s;
        s.close = u"关闭·"_s;
        s.backPrevPage = u"返回·"_s;
    }
    return s;
}

} // namespace

class CrashHandlerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The order matters: startRun() uses the sandbox path and hands the clock to the handler,
        // so both must exist before it is called.
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        m_clock = std::make_unique<kdstest::ManualClock>();
        LogService::instance().setClock(m_clock.get());
        startRun();
        // Any QML warning of the crash screens fails the test.
        QTest::failOnWarning(QRegularExpression(u"\\.qml"_s));
    }
    void cleanup()
    {
        // The view goes before the sandbox, and the clock goes last because the handler holds a
        // plain pointer to it until the sandbox has reset the handler.
        m_view.reset();
        m_sandbox.reset(); // resets the handler and the writer
        m_clock.reset();
    }

    void handle_logsWithTheRouteAndWritesTheFiles()
    {
        CrashHandler::setCurrentRoute(u"/kds/normal"_s);
        CrashHandler::handle(u"boom\nmore"_s, u"#0 a"_s, CrashCategory::zoneUncaught);
        // The crash is the last record but one, since a flush mark is logged right after it. With
        // 5 records it is the one at index 3.
        const LogRecord &r = m_sandbox->logCapture->records().at(m_sandbox->logCapture->records().size() - 2);
        QCOMPARE(r.level, LogLevel::error);
        QCOMPARE(r.message, u"[CRASH] zoneUncaught @route=/kds/normal"_s);
        // Without details the data has only two keys; fullDetails is left out rather than set to
        // null.
        QCOMPARE(*r.data, Json::parse(R"({"error":"boom\nmore","stack":"#0 a"})"));
        QCOMPARE(m_sandbox->logCapture->records().last().message, u"[merrow] flush 标记"_s);
        const QStringList files = crashFiles(m_sandbox->path());
        QCOMPARE(files.size(), 1);
        // The digits are the clock's milliseconds, the same number that begins the crashId.
        QVERIFY(QRegularExpression(u"^crash_\\d+_zoneUncaught\\.json$"_s).match(files.first()).hasMatch());
        QFile f(m_sandbox->path() + u"/crashes/"_s + files.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Json j = Json::parse(f.readAll().toStdString());
        QCOMPARE(j.at("route").get<QString>(), u"/kds/normal"_s);
        QCOMPARE(j.at("appName").get<QString>(), u"brolt"_s);
    }

    void handle_asksTheNavigatorWhenNoRouteWasRecorded()
    {
        // No route was set since the reset in init(), so the name must come from this lookup.
        CrashHandler::setRouteNameLookup([] { return u"/login"_s; });
        CrashHandler::handle(u"x"_s, QString(), CrashCategory::platformAsync, u"details"_s);
        const LogRecord &r = m_sandbox->logCapture->records().at(m_sandbox->logCapture->records().size() - 2);
        QCOMPARE(r.message, u"[CRASH] platformAsync @route=/login"_s);
        // An empty stack is logged as null, while the details given here add their own key.
        QCOMPARE(*r.data, Json::parse(R"({"error":"x","stack":null,"fullDetails":"details"})"));
    }

    // Three failed start-ups in a row: the third page is the safe-mode page; a good start clears it.
    void thirdStartupFailureInARow_opensSafeMode()
    {
        // Run 1 takes the count from 0 to 1, run 2 from 1 to 2 and run 3 from 2 to 3, where the
        // safe mode begins. The first pass uses the run that init() has already started.
        for (int run = 1; run <= 3; ++run) {
            if (run > 1)
                startRun();
            // The handler was reset in between, so the earlier failures can only be known from
            // crash_count.txt.
            QCOMPARE(CrashHandler::crashCount(), run - 1);
            CrashHandler::handle(u"数据库打不开"_s, stackOf(60), CrashCategory::zoneUncaught);
            QCOMPARE(CrashHandler::crashCount(), run);
            QCOMPARE(QString::fromUtf8(readCountFile()), QString::number(run));
            QQuickItem *page = CrashHandler::currentStartupPage();
            QVERIFY(page);
            const bool safe = run == 3;
            QCOMPARE(controllerOf(page)->property("safeMode").toBool(), safe);
            QCOMPARE(textOf(page, "heading"), safe ? u"应用连续崩溃 — 安全模式"_s : u"应用启动失败"_s);
            QCOMPARE(visibleOf(page, "advice"), safe);
            QCOMPARE(visibleOf(page, "clearDataButton"), safe);
            if (safe) {
                QCOMPARE(textOf(page, "advice"), CrashStrings{}.safeModeAdvice);
                QCOMPARE(textOf(page, "clearDataButton"), u"清除数据后重试"_s);
            }
            QCOMPARE(textOf(page, "title"), u"启动阶段异常 (zoneUncaught)"_s);
            QCOMPARE(textOf(page, "errorText"), u"数据库打不开"_s);
            QCOMPARE(textOf(page, "stackHeader"), u"堆栈（前 40 行）："_s);
            // The crash had 60 frames; the page shows #0 to #39, as its header says.
            QCOMPARE(textOf(page, "stackText"), stackOf(40));
        }
        // The next run starts well.
        startRun();
        // Starting a run doesn't clear the count. It stays at 3 until resetCrashCount() is called.
        QCOMPARE(CrashHandler::crashCount(), 3);
        CrashHandler::setStarted(true);
        CrashHandler::resetCrashCount();
        QCOMPARE(CrashHandler::crashCount(), 0);
        // A count of zero is stored as no file at all, not as a file with "0" in it.
        QVERIFY(!QFile::exists(m_sandbox->path() + u"/crash_count.txt"_s));
    }

    void startupPage_buttons()
    {
        int retries = 0;
        CrashHandler::handle(u"boom"_s, stackOf(50), CrashCategory::platformAsync);
        QQuickItem *page = CrashHandler::currentStartupPage();
        QVERIFY(page);
        // The page is placed in the window that startRun() passed to setPageWindow().
        QCOMPARE(page->parentItem(), m_view->contentItem());
        // A second request while it shows is ignored.
        CrashHandler::handle(u"second"_s, QString(), CrashCategory::zoneUncaught);
        QCOMPARE(CrashHandler::currentStartupPage(), page);
        QCOMPARE(textOf(page, "errorText"), u"boom"_s);

        QMetaObject::invokeMethod(controllerOf(page), "copyDetails");
        // The copied text has all 50 frames, not just the part of the stack that the page shows.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"启动阶段异常 (platformAsync)\n\nboom\n\n"_s + stackOf(50));

        // Without a retry action the page stays and its flags are reset; the count of failed starts stays, so
        // that failures through retries still reach the safe mode.
        const int failures = CrashHandler::crashCount();
        QVERIFY(failures > 0);
        QMetaObject::invokeMethod(controllerOf(page), "retryStart");
        QCOMPARE(CrashHandler::crashCount(), failures);
        QCOMPARE(QString::fromUtf8(readCountFile()), QString::number(failures));
        QVERIFY(!CrashHandler::isStartupPageShowing());

        // With one, the page closes and the application starts again.
        CrashHandler::setRetryStartHandler([&] { ++retries; });
        CrashHandler::handle(u"again"_s, QString(), CrashCategory::zoneUncaught);
        // A QPointer turns null when the item is destroyed, which is how the test sees below that
        // the page is really gone.
        QPointer<QQuickItem> second = CrashHandler::currentStartupPage();
        QVERIFY(second && second != page);
        QMetaObject::invokeMethod(controllerOf(second), "retryStart");
        QCOMPARE(retries, 1);
        // Views are removed by deferred deletion, which normally waits for the event loop. The
        // test sends these events itself so that the check on the next line is valid.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);

        // The third failure through retries is the safe mode; clearing the data starts the count afresh.
        CrashHandler::handle(u"third"_s, QString(), CrashCategory::zoneUncaught);
        QQuickItem *third = CrashHandler::currentStartupPage();
        QVERIFY(third);
        // The check is a minimum: four crashes were handled in this test, one of them while a page
        // was already showing, and the safe mode needs three.
        QVERIFY(CrashHandler::crashCount() >= 3);
        QVERIFY(controllerOf(third)->property("safeMode").toBool());
        QVERIFY(visibleOf(third, "clearDataButton"));
        int clears = 0;
        // The action installed here only adds to a counter, so the reset count and the removed
        // file checked below are the handler's own work.
        CrashHandler::setClearDataHandler([&] { ++clears; });
        QMetaObject::invokeMethod(controllerOf(third), "clearDataRetry");
        QCOMPARE(clears, 1);
        QCOMPARE(CrashHandler::crashCount(), 0);
        QVERIFY(!QFile::exists(m_sandbox->path() + u"/crash_count.txt"_s));
    }

    void startupPage_withoutAWindowOpensItsOwn()
    {
        // Takes back the window set by startRun(), so the handler has to make one for the page.
        CrashHandler::setPageWindow(nullptr);
        CrashHandler::handle(u"boom"_s, QString(), CrashCategory::zoneUncaught);
        QQuickItem *page = CrashHandler::currentStartupPage();
        QVERIFY(page && page->window());
        QVERIFY(page->window() != m_view.get());
        // It takes the place of the full-screen window the application would have shown.
        QVERIFY(page->window()->windowStates() & Qt::WindowFullScreen);
    }

    void uiBuildBeforeStart_writesFilesButOpensNoPage()
    {
        // A binding error before the start is recorded and counted as a failed start, but the
        // application may still come up, so no page covers it.
        CrashHandler::handle(u"binding"_s, QString(), CrashCategory::uiBuild, u"Page.qml:3: TypeError"_s);
        QCOMPARE(crashFiles(m_sandbox->path()).size(), 1);
        QVERIFY(!CrashHandler::currentStartupPage());
        QCOMPARE(CrashHandler::crashCount(), 1);
    }

    void withoutCrashFolder_stillLogsAndShows()
    {
        // Forgets the paths cached by startRun(). Neither the crash file nor crash_count.txt can
        // then be written, yet the log line and the page must still appear.
        CrashFileWriter::resetForTests();
        CrashHandler::handle(u"boom"_s, QString(), CrashCategory::zoneUncaught);
        QVERIFY(crashFiles(m_sandbox->path()).isEmpty());
        // With no route set and no lookup installed, the route is logged as "unknown".
        QVERIFY(m_sandbox->logCapture->messages().contains(u"[CRASH] zoneUncaught @route=unknown"_s));
        QVERIFY(CrashHandler::currentStartupPage());
        QCOMPARE(CrashHandler::crashCount(), 1); // in memory only
        QVERIFY(!QFile::exists(m_sandbox->path() + u"/crash_count.txt"_s));
    }

    // After start-up: one notice per 2 s at most; it leads to the details dialog.
    void afterStart_noticesAreThrottledAndLeadToDetails()
    {
        CrashHandler::setStarted(true);
        QPointer<QQuickItem> first;
        CrashHandler::handle(u"第一\n第二行"_s, stackOf(30), CrashCategory::uiBuild);
        first = CrashHandler::currentNotice();
        QVERIFY(first);
        QCOMPARE(first->parentItem(), m_view->contentItem());
        // The notice shows only the first line of the error; the second line is left to the
        // details dialog.
        QCOMPARE(textOf(first, "noticeText"), u"应用遇到异常\n第一"_s);
        QCOMPARE(textOf(first, "noticeAction"), u"详情"_s);
        // A crash after the start is not a failed start, so it must not bring the safe mode
        // closer.
        QCOMPARE(CrashHandler::crashCount(), 0);

        m_clock->advance(2500);
        CrashHandler::handle(u"又一个"_s, QString(), CrashCategory::platformAsync);
        // At 2500 ms the first notice is still the current one, so the second crash gets none of
        // its own.
        QCOMPARE(CrashHandler::currentNotice(), first.data());
        m_clock->advance(500); // 3 s after the first
        CrashHandler::handle(u"第三个"_s, QString(), CrashCategory::zoneUncaught);
        QPointer<QQuickItem> third = CrashHandler::currentNotice();
        // At 3000 ms a new crash gets its own notice, and the old one is deleted rather than
        // stacked beneath it.
        QVERIFY(third && third != first);
        QCOMPARE(textOf(third, "noticeText"), u"应用遇到异常\n第三个"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        // Holding back a notice must not lose the crash: all three have a file, including the
        // second.
        QCOMPARE(crashFiles(m_sandbox->path()).size(), 3);

        QMetaObject::invokeMethod(controllerOf(third), "dismiss");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!third);
        // Enough time since the last notice for the next crash to be shown. Without this step
        // there might be no notice to press.
        m_clock->advance(3000);
        CrashHandler::handle(u"详情错误\n下一行"_s, stackOf(30), CrashCategory::zoneUncaught);
        QPointer<QQuickItem> notice = CrashHandler::currentNotice();
        QMetaObject::invokeMethod(controllerOf(notice), "triggerAction");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!notice);
        QQuickItem *dialog = CrashHandler::currentDetailsDialog();
        QVERIFY(dialog);
        // The dialog has the whole error, both lines of it, and the first 20 of the 30 frames.
        QCOMPARE(textOf(dialog, "detailText"), u"详情错误\n下一行\n\n"_s + stackOf(20));
    }

    void detailsDialog_copyUploadClose()
    {
        QPointer<QQuickItem> uploadedFrom;
        CrashHandler::setStarted(true);
        CrashHandler::setStringsProvider(markedStrings);
        CrashHandler::handle(u"boom"_s, u"#0 a"_s, CrashCategory::zoneUncaught);
        QMetaObject::invokeMethod(controllerOf(CrashHandler::currentNotice()), "triggerAction");
        QPointer<QQuickItem> dialog = CrashHandler::currentDetailsDialog();
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, "detailTitle"), u"异常详情"_s);
        QCOMPARE(textOf(dialog, "copyAllButton"), u"复制全部·"_s); // texts of the context
        QCOMPARE(textOf(dialog, "closeButton"), u"关闭·"_s);
        // The button is there but disabled as long as no upload action is installed.
        QVERIFY(!dialog->findChild<QQuickItem *>(u"uploadButton"_s)->isEnabled());

        QObject *controller = controllerOf(dialog);
        QMetaObject::invokeMethod(controller, "copyAll");
        QCOMPARE(QGuiApplication::clipboard()->text(), u"boom\n\n#0 a"_s);
        QVERIFY(visibleOf(dialog, "copiedToast"));
        QCOMPARE(textOf(dialog, "copiedToastText"), u"已复制到剪贴板"_s);
        // The confirmation lasts 2000 ms: it is still visible at 1999 and gone one millisecond
        // later. The manual clock makes this exact, with no real waiting.
        m_clock->advance(1999);
        QVERIFY(visibleOf(dialog, "copiedToast"));
        m_clock->advance(1);
        QVERIFY(!visibleOf(dialog, "copiedToast"));

        // Closing the dialog while the confirmation runs is safe.
        QMetaObject::invokeMethod(controller, "copyAll");
        QMetaObject::invokeMethod(controller, "close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        // Reaches the time at which the confirmation of the closed dialog would have ended. A
        // timer still tied to the deleted dialog would go off here.
        m_clock->advance(2000);

        // With an upload action installed it runs with the dialog's context.
        CrashHandler::setUploadLogsHandler([&](QQuickItem *context) { uploadedFrom = context; });
        m_clock->advance(3000);
        CrashHandler::handle(u"boom2"_s, QString(), CrashCategory::zoneUncaught);
        QMetaObject::invokeMethod(controllerOf(CrashHandler::currentNotice()), "triggerAction");
        dialog = CrashHandler::currentDetailsDialog();
        QVERIFY(dialog->findChild<QQuickItem *>(u"uploadButton"_s)->isEnabled());
        QMetaObject::invokeMethod(controllerOf(dialog), "uploadLogs");
        // The context passed on is the screen's root item, as given by the provider in startRun(),
        // not the dialog itself.
        QCOMPARE(uploadedFrom.data(), m_view->rootObject());
    }

    void afterStart_withoutAScreenContextShowsNothing()
    {
        CrashHandler::setStarted(true);
        // Stands for a moment when no screen is available. The notice is dropped, but the crash
        // file is still written.
        CrashHandler::setScreenContextProvider([] { return nullptr; });
        CrashHandler::handle(u"boom"_s, QString(), CrashCategory::zoneUncaught);
        QVERIFY(!CrashHandler::currentNotice());
        QCOMPARE(crashFiles(m_sandbox->path()).size(), 1);
    }

    void engineErrors_areUiBuildCrashes()
    {
        QQmlEngine engine;
        CrashHandler::attachEngine(&engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nItem { Component.onCompleted: notAFunction() }\n",
                          QUrl(u"file:///Broken.qml"_s));
        // The warning names a .qml file, so the rule set in init() would fail the test without
        // this. It must come before create(), which runs the faulty handler.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"notAFunction"_s));
        std::unique_ptr<QObject> item(component.create());
        const QStringList files = crashFiles(m_sandbox->path());
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().endsWith(u"_uiBuild.json"_s));
        QFile f(m_sandbox->path() + u"/crashes/"_s + files.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Json j = Json::parse(f.readAll().toStdString());
        QVERIFY(j.at("error").get<QString>().contains(u"notAFunction"_s));
        QVERIFY(j.at("fullDetails").get<QString>().contains(u"file:///Broken.qml:2"_s));
        QVERIFY(!CrashHandler::currentStartupPage());
    }

    // An exception that escapes an event handler is reported with the stack of the catch site and
    // the event counts as handled.
    void escapingException_isAPlatformAsyncCrash()
    {
        // The lambda stands for an event handler that throws. The guard must catch the exception,
        // report it and return true.
        const bool handled =
            CrashGuardedGuiApplication::deliverGuarded([]() -> bool { throw std::runtime_error("事件处理失败"); });
        QVERIFY(handled);
        const LogRecord &r = m_sandbox->logCapture->records().at(m_sandbox->logCapture->records().size() - 2);
        QCOMPARE(r.message, u"[CRASH] platformAsync @route=unknown"_s);
        QCOMPARE(r.data->at("error").get<QString>(), u"事件处理失败"_s);
#if defined(__GLIBC__)
        // The stack is checked only with glibc, as in the test of captureStackTrace().
        QVERIFY(r.data->at("stack").is_string());
#endif
        QVERIFY(CrashHandler::currentStartupPage());
        // When nothing is thrown, the handler's own result must come through unchanged, so false
        // stays false.
        QVERIFY(CrashGuardedGuiApplication::deliverGuarded([] { return false; }) == false);
    }

    void errorCard_showsTheErrorAndGoesBack()
    {
        int backs = 0;
        CrashHandler::setStringsProvider(markedStrings);
        CrashHandler::setNavigatorBack([&] {
            ++backs;
            return true;
        });
        // The card is put inside the item given as context, here the root of the view, and it
        // takes its button text from that context.
        QQuickItem *card = CrashHandler::createErrorCard(m_view->rootObject(), u"页面构建失败"_s);
        QVERIFY(card);
        QCOMPARE(card->parentItem(), m_view->rootObject());
        QCOMPARE(textOf(card, "cardTitle"), u"界面渲染出错"_s);
        QCOMPARE(textOf(card, "cardError"), u"页面构建失败"_s);
        QCOMPARE(textOf(card, "backButton"), u"返回·"_s);
        QMetaObject::invokeMethod(controllerOf(card), "goBack");
        QCOMPARE(backs, 1);
    }

private:
    // One "run" of the program: the handler starts from nothing but the files on disk.
    void startRun()
    {
        // The handler is reset before the view is replaced below, since it still holds pointers to
        // the view of the run before.
        CrashHandler::resetForTests();
        CrashFileWriter::resetForTests();
        m_view = std::make_unique<QQuickView>();
        QFile root(m_sandbox->path() + u"/Root.qml"_s);
        // The sandbox outlives a run, so the file is written for the first run of a test and
        // reused by later ones.
        if (!root.exists()) {
            QVERIFY(root.open(QIODevice::WriteOnly));
            root.write("import QtQuick\nItem { width: 1280; height: 720 }\n");
            root.close();
        }
        m_view->setSource(QUrl::fromLocalFile(root.fileName()));
        QVERIFY(m_view->rootObject());
        CrashHandler::setClock(m_clock.get());
        CrashHandler::setBaseDir(m_sandbox->path());
        CrashHandler::setAppInfo({u"brolt"_s, u"KDS"_s, u"1.0.0"_s});
        // The lambda keeps a plain pointer to the view. That holds because the next run resets the
        // handler before this view is destroyed.
        CrashHandler::setScreenContextProvider([view = m_view.get()] { return view->rootObject(); });
        CrashHandler::setPageWindow(m_view.get());
        CrashHandler::install();
        // The writer has its own copy of the paths, apart from the handler's base folder, and it
        // was reset above, so it must be told again.
        CrashFileWriter::cachePaths(m_sandbox->path());
    }

    QByteArray readCountFile()
    {
        // A missing file reads as empty bytes, which differ from any number the tests compare
        // with.
        QFile f(m_sandbox->path() + u"/crash_count.txt"_s);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
    std::unique_ptr<kdstest::ManualClock> m_clock;
    std::unique_ptr<QQuickView> m_view;
};

// The class has Q_OBJECT in a .cpp file, so the moc output must be included after it for the test
// slots to be found.
KDS_TEST_CLASS(CrashHandlerTest)
#include "crash_handler_test.moc"
