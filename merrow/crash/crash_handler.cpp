/*
 * Turns one error into a crash file, a log entry, a count of failed starts and something on
 * screen, in that order. QML warnings, reported exceptions and the terminate hook meet in
 * handle(), which works on the single HandlerState that the setters fill. Before setStarted(true)
 * a crash raises the count and may open the start-up page; afterwards it clears the count and may
 * show a notice that leads to a details dialog. The record for a fatal signal is prepared ahead of
 * time from copies, so refreshFatalRecord() has to follow changes to its values.
 */
#include "crash_handler.h"

#include "merrow/core/exception_text.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_ui.h"
#include "merrow/crash/fatal_signal.h"
#include "merrow/crash/stack_trace.h"
#include "merrow/log/file_log_output.h"
#include "merrow/log/log_service.h"
#include "merrow/platform/desktop_windows.h"
#include "merrow/utils/clock.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QStringList>

namespace merrow {

namespace {

// The handler's state between calls. Items on screen are held by QPointer, which turns null when
// Qt deletes them, so the code can test them before use.
struct HandlerState
{
    CrashAppInfo appInfo;
    CrashStringsProvider stringsProvider;
    std::function<QQuickItem *()> screenContext;
    std::function<QString()> routeNameLookup;
    std::function<bool()> navigatorBack;
    QString currentRoute = QStringLiteral("unknown");
    std::function<void(QQuickItem *)> uploadLogs;
    std::function<void()> retryStart;
    std::function<void()> clearData;
    bool started = false;
    bool pageShowing = false;
    // Set by the terminate hook; handle() then records the crash but shows nothing.
    bool terminating = false;
    bool handling = false;
    // Start-up crashes in a row, the current one included once handle() has raised it.
    int crashCount = 0;
    // A date long past, so that the interval check in showNotice() does not hold back the first
    // notice.
    qint64 lastNoticeMicros = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).toMSecsSinceEpoch() * 1000;
    Clock *clock = nullptr;
    QString baseDir;
    QPointer<QQuickWindow> pageWindow;
    QPointer<QQuickItem> notice;
    QPointer<QQuickItem> details;
    QPointer<QQuickItem> page;
    // Set when the page had to open its own window; deleting this view also deletes the page
    // inside it.
    QPointer<QQuickView> ownPageView;
    std::terminate_handler previousTerminate = nullptr;
    bool fatalSignals = false;
    Json device; // the machine, read once for the record of a fatal signal
};

HandlerState &st()
{
    // Built on first use, so the setters work before install().
    static HandlerState s;
    return s;
}

Clock &clock()
{
    return st().clock ? *st().clock : static_cast<Clock &>(SystemClock::instance());
}

QString baseDir()
{
    return st().baseDir.isEmpty() ? executableDir() : st().baseDir;
}

QString countFilePath(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("crash_count.txt"));
}

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(u'\n');
    return end < 0 ? text : text.left(end);
}

// Creates one of the crash QML views inside parent (filling it, above everything else), with its
// controller; nullptr when it cannot be built.
QQuickItem *createView(QQmlEngine *engine, const QString &file, QObject *controller, QQuickItem *parent)
{
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/merrow/crash/") + file));
    QObject *object =
        component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Covers both a failed creation (null, harmless to delete) and a root object that is not
        // an item. The controller goes too, because the caller has handed it over and keeps no
        // pointer to it.
        delete object;
        delete controller;
        LogService::instance().error(QStringLiteral("[CRASH] 无法显示 ") + file,
                                     Json{{"error", component.errorString()}});
        return nullptr;
    }
    // C++ code decides the item's lifetime, so the QML garbage collector must leave it alone.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // From here on the controller dies with its view, so closing a view means just deleting the
    // item.
    controller->setParent(item);
    // The notice and the details dialog have this signal, the start-up page and the error card do
    // not. deleteLater lets the button handler that emitted it finish first.
    if (controller->metaObject()->indexOfSignal("closeRequested()") >= 0)
        QObject::connect(controller, SIGNAL(closeRequested()), item, SLOT(deleteLater()));
    // Two parents are needed: the QObject parent owns the item, the parent item places it in the
    // scene so that it is drawn.
    item->setParent(parent);
    item->setParentItem(parent);
    item->setZ(100000);
    return item;
}

// The layer of the context's window that overlays are put on.
QQuickItem *overlayParent(QQuickItem *context)
{
    if (context->window() && context->window()->contentItem())
        return context->window()->contentItem();
    // An item that is not in a window yet has to carry the overlay itself.
    return context;
}

} // namespace

void CrashHandler::setAppInfo(CrashAppInfo info)
{
    st().appInfo = std::move(info);
    refreshFatalRecord();
}

CrashAppInfo CrashHandler::appInfo()
{
    return st().appInfo;
}

void CrashHandler::setStringsProvider(CrashStringsProvider provider)
{
    st().stringsProvider = std::move(provider);
}

CrashStrings CrashHandler::strings(QObject *context)
{
    if (st().stringsProvider) {
        // A provider that throws must not stop a crash from being shown; the default texts serve
        // instead.
        try {
            return st().stringsProvider(context);
        } catch (...) { }
    }
    return CrashStrings{};
}

void CrashHandler::setScreenContextProvider(std::function<QQuickItem *()> provider)
{
    st().screenContext = std::move(provider);
}

void CrashHandler::setRouteNameLookup(std::function<QString()> lookup)
{
    st().routeNameLookup = std::move(lookup);
}

void CrashHandler::setNavigatorBack(std::function<bool()> back)
{
    st().navigatorBack = std::move(back);
}

void CrashHandler::setCurrentRoute(const QString &route)
{
    st().currentRoute = route;
    refreshFatalRecord();
}

QString CrashHandler::currentRoute()
{
    return st().currentRoute;
}

void CrashHandler::setUploadLogsHandler(std::function<void(QQuickItem *)> handler)
{
    st().uploadLogs = std::move(handler);
}

void CrashHandler::setRetryStartHandler(std::function<void()> handler)
{
    st().retryStart = std::move(handler);
}

void CrashHandler::setClearDataHandler(std::function<void()> handler)
{
    st().clearData = std::move(handler);
}

void CrashHandler::setStarted(bool started)
{
    st().started = started;
}

bool CrashHandler::isStarted()
{
    return st().started;
}

void CrashHandler::setPageWindow(QQuickWindow *window)
{
    st().pageWindow = window;
}

void CrashHandler::setClock(Clock *c)
{
    st().clock = c;
}

void CrashHandler::setBaseDir(const QString &dir)
{
    st().baseDir = dir;
    refreshFatalRecord();
}

void CrashHandler::refreshFatalRecord()
{
    HandlerState &s = st();
    // install() sets this flag, so calls made earlier by the setters stop here.
    if (!s.fatalSignals)
        return;
    FatalSignal::Record record;
    record.crashDir = CrashFileWriter::cachedCrashDir();
    // Once the crash writer knows its folder, this is the same file that handle() writes the count
    // to.
    record.countFile = countFilePath(CrashFileWriter::pathsCached() ? CrashFileWriter::cachedBaseDir() : baseDir());
    // With several file outputs, the last one gives the path.
    for (const std::shared_ptr<LogOutput> &output : LogService::instance().outputs())
        if (const auto *file = dynamic_cast<const FileLogOutput *>(output.get()))
            record.logFile = file->currentFilePath();
    record.failedStarts = s.crashCount;
    record.appName = s.appInfo.appName;
    record.appSource = s.appInfo.appSource;
    record.appVersion = s.appInfo.appVersion;
    record.route = s.currentRoute;
    // Read once and reused, as this method runs again with each setCurrentRoute().
    if (s.device.is_null())
        s.device = CrashSnapshot::deviceInfo();
    record.device = s.device;
    FatalSignal::prepare(record);
}

void CrashHandler::install()
{
    st().crashCount = 0;
    QFile file(countFilePath(baseDir()));
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int count = QString::fromUtf8(file.readAll()).trimmed().toInt(&ok);
        // A missing file or a text that is not a number counts as 0; "2" with a line feed after it
        // gives 2.
        st().crashCount = ok ? count : 0;
    }
    // An exception that escapes everything ends in std::terminate: record it before the process goes.
    const std::terminate_handler previous = std::set_terminate([] {
        // Set first, so that handle() does not build QML views in a process about to end.
        st().terminating = true;
        handle(exceptionText(std::current_exception()), captureStackTrace(), CrashCategory::platformAsync);
        // Recorded: the abort that follows is not a second crash.
        FatalSignal::uninstall();
        if (st().previousTerminate)
            st().previousTerminate();
        // A terminate handler must not return, so this ends the process when the previous one
        // returns or there was none.
        std::abort();
    });
    // On a second install() the hook found in place is our own; storing it would make the hook
    // call itself without end.
    if (!st().previousTerminate)
        st().previousTerminate = previous;
    // A fatal signal (a bad memory access, an abort from the allocator's checks) passes by the terminate
    // hook: it leaves its record through handlers prepared now.
    st().fatalSignals = true;
    FatalSignal::install();
    refreshFatalRecord();
}

void CrashHandler::attachEngine(QQmlEngine *engine)
{
    // Qt can deliver several errors in one signal. They become one crash: the first gives the
    // error text, and all of them, one per line, give the full details. No stack is passed, so the
    // record has none. With the engine as context object the connection ends when the engine does.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &errors) {
        if (errors.isEmpty())
            return;
        QStringList described;
        for (const QQmlError &e : errors)
            described.append(e.toString());
        handle(errors.first().description(), QString(), CrashCategory::uiBuild, described.join(u'\n'));
    });
}

void CrashHandler::reportException(std::exception_ptr error, CrashCategory category)
{
    handle(exceptionText(error), captureStackTrace(1), category);
}

// Finding the route, writing the file, logging and showing each swallow their own exceptions, so
// that one failing does not stop those after it.
void CrashHandler::handle(const QString &error, const QString &stack, CrashCategory category,
                          const QString &fullDetails)
{
    HandlerState &s = st();
    // Showing a crash must not report a crash of its own (a QML warning while building the notice).
    if (s.handling)
        return;
    s.handling = true;
    const QString categoryName = crashCategoryName(category);

    QString route = QStringLiteral("unknown");
    try {
        // The route set by the application wins. The lookup is asked only while that is still
        // "unknown", and an empty answer leaves it so.
        if (s.currentRoute != QLatin1String("unknown"))
            route = s.currentRoute;
        else if (s.routeNameLookup) {
            const QString name = s.routeNameLookup();
            if (!name.isEmpty())
                route = name;
        }
    } catch (...) { }

    try {
        // The file comes before the log and the screen, so that the record is attempted even if a
        // later step brings the process down.
        CrashFileWriter::write(
            CrashSnapshot::fromException(s.appInfo, categoryName, error, fullDetails, route, stack, clock()));
    } catch (...) { }

    try {
        Json data{{"error", error}, {"stack", stack.isEmpty() ? Json(nullptr) : Json(stack)}};
        if (!fullDetails.isEmpty())
            data["fullDetails"] = fullDetails;
        LogService::instance().error(QStringLiteral("[CRASH] ") + categoryName + QStringLiteral(" @route=") + route,
                                     data);
        (void)LogService::instance().flush(); // not awaited
    } catch (...) { }

    // A crash after start-up means that this start succeeded, so the row of failed starts ends
    // here.
    if (s.started) {
        resetCrashCount();
    } else {
        ++s.crashCount;
        // Until the crash writer has its paths, the count is raised in memory only.
        if (CrashFileWriter::pathsCached()) {
            QFile file(countFilePath(CrashFileWriter::cachedBaseDir()));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                file.write(QByteArray::number(s.crashCount));
                file.flush();
            }
        }
        // The other branch gets its refresh inside resetCrashCount().
        refreshFatalRecord();
    }

    if (!s.terminating) {
        try {
            if (s.started)
                showNotice(error, stack);
            else if (category != CrashCategory::uiBuild)
                showStartupPage(QStringLiteral("启动阶段异常 (") + categoryName + u')', error, stack);
        } catch (...) { }
    }
    s.handling = false;
}

int CrashHandler::crashCount()
{
    return st().crashCount;
}

void CrashHandler::resetCrashCount()
{
    st().crashCount = 0;
    // The count can lie in two folders: install() reads it from baseDir(), handle() writes it to
    // the crash writer's base folder. Both files go, so that an old count does not come back at
    // the next start.
    QFile::remove(countFilePath(baseDir()));
    if (CrashFileWriter::pathsCached())
        QFile::remove(countFilePath(CrashFileWriter::cachedBaseDir()));
    refreshFatalRecord();
}

void CrashHandler::showNotice(const QString &error, const QString &stack)
{
    HandlerState &s = st();
    const qint64 now = clock().nowMicros();
    // The division gives whole seconds: 2.9 s after the last notice gives 2 and is dropped, 3.0 s
    // gives 3 and passes. A crash dropped here has already been recorded by handle().
    if ((now - s.lastNoticeMicros) / 1000000 <= 2)
        return;
    s.lastNoticeMicros = now;
    QQuickItem *context = s.screenContext ? s.screenContext() : nullptr;
    if (!context || !qmlEngine(context))
        return;
    const CrashStrings strings = CrashHandler::strings(context);
    const QString detailText = error + QStringLiteral("\n\n") + firstLines(stack, 20);
    // The notice can outlive the screen it was made for; its action then does nothing instead of
    // using a deleted item.
    QPointer<QQuickItem> guard(context);
    auto *controller = new CrashNoticeController(strings.runtimeErrorTitle + u'\n' + firstLine(error), strings.details,
                                                 [guard, detailText] {
                                                     if (guard)
                                                         showDetails(guard, detailText);
                                                 });
    // A new notice replaces the old one, whose deletion waits for the event loop in case its own
    // code is still running.
    if (s.notice)
        s.notice->deleteLater();
    s.notice = createView(qmlEngine(context), QStringLiteral("CrashNotice.qml"), controller, overlayParent(context));
}

void CrashHandler::showDetails(QQuickItem *context, const QString &detailText)
{
    HandlerState &s = st();
    if (!qmlEngine(context))
        return;
    // The upload action is copied now, so a handler set later does not reach a dialog that is
    // already open.
    auto *controller = new CrashDetailsController(strings(context), detailText, s.uploadLogs, context, clock());
    if (s.details)
        s.details->deleteLater();
    s.details =
        createView(qmlEngine(context), QStringLiteral("CrashDetailsDialog.qml"), controller, overlayParent(context));
}

void CrashHandler::showStartupPage(const QString &title, const QString &error, const QString &stack)
{
    HandlerState &s = st();
    // A page already showing keeps its first error, and no window can be opened without a
    // QGuiApplication.
    if (s.pageShowing || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // handle() has already counted this crash: with 2 failed starts stored, the third makes 3,
    // which is above 2 and selects safe mode. The lambdas read the handlers from the state when a
    // button is pressed, so one set after the page opened still takes effect.
    auto *controller = new StartupErrorController(
        strings(nullptr), s.crashCount > 2, title, error, stack, [] { afterStartupButton(st().retryStart, false); },
        [] { afterStartupButton(st().clearData, true); });
    QQuickWindow *window = s.pageWindow;
    // The page is built by the engine of the window it fills, so a window without a QML engine
    // cannot host it.
    if (window && qmlEngine(window->contentItem())) {
        s.page = createView(qmlEngine(window->contentItem()), QStringLiteral("StartupErrorPage.qml"), controller,
                            window->contentItem());
    } else {
        // No window of the application to fill yet: the page gets one of its own, in the place the
        // application's full-screen window would have taken.
        auto *view = new QQuickView();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
        s.ownPageView = view;
        s.page = createView(view->engine(), QStringLiteral("StartupErrorPage.qml"), controller, view->contentItem());
        showFullScreen(*view);
    }
    // A page that could not be built leaves the flag false, so that the next crash can try again.
    s.pageShowing = s.page != nullptr;
}

void CrashHandler::closeStartupPage()
{
    HandlerState &s = st();
    // The pressed button's code is still running in the page's controller, so the deletion is
    // deferred. The page's own window takes the page with it.
    if (s.ownPageView)
        s.ownPageView->deleteLater();
    else if (s.page)
        s.page->deleteLater();
    // Cleared now rather than when the deletion happens, so that a page opened by the new start is
    // not mixed up with this one.
    s.page = nullptr;
    s.ownPageView = nullptr;
}

void CrashHandler::afterStartupButton(const std::function<void()> &handler, bool freshStart)
{
    // A retry keeps the count of failed starts, so that repeated failures still reach the safe mode and its
    // "清除数据后重试"; clearing the data is a fresh start.
    if (freshStart)
        resetCrashCount();
    // The next attempt counts as a start-up again, and a crash in it may open a page again.
    st().started = false;
    st().pageShowing = false;
    if (handler) {
        // The application starts again (or clears its data first): the page has done its job.
        closeStartupPage();
        // Has to come after the close: the new start can fail at once and open another page, which
        // a later close would remove.
        handler();
    }
}

bool CrashHandler::navigateBack()
{
    try {
        // A navigator that throws counts as not having gone back.
        return st().navigatorBack && st().navigatorBack();
    } catch (...) {
        return false;
    }
}

// Only builds the card; it does not call handle(), so the failure behind it is not recorded here.
QQuickItem *CrashHandler::createErrorCard(QQuickItem *parent, const QString &error)
{
    if (!parent || !qmlEngine(parent))
        return nullptr;
    const QString title = strings(nullptr).renderErrorTitle;
    auto *controller = new ErrorCardController(title, error, strings(parent).backPrevPage, [] { navigateBack(); });
    QQuickItem *card = createView(qmlEngine(parent), QStringLiteral("ErrorCard.qml"), controller, parent);
    // createView() lifts its views above everything else, but the card stands among the screen's
    // own content, so its z goes back to 0.
    if (card)
        card->setZ(0);
    return card;
}

QQuickItem *CrashHandler::currentNotice()
{
    return st().notice;
}

QQuickItem *CrashHandler::currentDetailsDialog()
{
    return st().details;
}

QQuickItem *CrashHandler::currentStartupPage()
{
    return st().page;
}

bool CrashHandler::isStartupPageShowing()
{
    return st().pageShowing;
}

void CrashHandler::resetForTests()
{
    HandlerState &s = st();
    // Deleted at once instead of deferred, so that no view is left for the next test.
    delete s.notice.data();
    delete s.details.data();
    if (s.ownPageView)
        delete s.ownPageView.data();
    else
        delete s.page.data();
    // The terminate hook stays installed across the reset. Were the earlier handler forgotten, the
    // next install() would store our own hook in its place.
    const std::terminate_handler previous = s.previousTerminate;
    FatalSignal::uninstall();
    s = HandlerState{};
    s.previousTerminate = previous;
}

} // namespace merrow
