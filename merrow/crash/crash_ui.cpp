/*
 * Carries out what the buttons of the crash views ask for. Copying is done here through the
 * clipboard, while uploading, retrying, clearing data and going back are passed on to the
 * functions given at construction, and an empty function makes the button do nothing. The notice
 * and the details dialog do not delete themselves but emit closeRequested(), to which their view
 * is connected.
 */
#include "crash_ui.h"

#include "merrow/crash/stack_trace.h"
#include "merrow/utils/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

namespace merrow {

namespace {
void copyToClipboard(const QString &text)
{
    // Without a GUI application there is no clipboard, and the text is dropped silently.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setText(text);
}
} // namespace

CrashNoticeController::CrashNoticeController(QString text, QString actionLabel, std::function<void()> onAction,
                                             QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
    , m_actionLabel(std::move(actionLabel))
    , m_onAction(std::move(onAction))
{ }

void CrashNoticeController::triggerAction()
{
    // The copy keeps the action callable whatever the receivers of closeRequested() do to this
    // controller.
    const auto action = m_onAction;
    Q_EMIT closeRequested();
    if (action)
        action();
}

void CrashNoticeController::dismiss()
{
    Q_EMIT closeRequested();
}

CrashDetailsController::CrashDetailsController(const CrashStrings &strings, QString detailText,
                                               std::function<void(QQuickItem *)> uploadLogs, QQuickItem *context,
                                               Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_strings(strings)
    , m_detailText(std::move(detailText))
    , m_uploadLogs(std::move(uploadLogs))
    , m_context(context)
{ }

void CrashDetailsController::copyAll()
{
    copyToClipboard(m_detailText);
    m_toastVisible = true;
    Q_EMIT toastChanged();
    // The confirmation shows for two seconds, and only while the dialog is still open.
    m_clock.singleShot(2000, this, [this] {
        m_toastVisible = false;
        Q_EMIT toastChanged();
    });
}

void CrashDetailsController::uploadLogs()
{
    // The context is null once its screen has been destroyed; nothing is uploaded then.
    if (m_uploadLogs && m_context)
        m_uploadLogs(m_context);
}

void CrashDetailsController::close()
{
    Q_EMIT closeRequested();
}

StartupErrorController::StartupErrorController(const CrashStrings &strings, bool safeMode, QString title, QString error,
                                               QString stack, std::function<void()> onRetry,
                                               std::function<void()> onClearData, QObject *parent)
    : QObject(parent)
    , m_onRetry(std::move(onRetry))
    , m_onClearData(std::move(onClearData))
    , m_strings(strings)
    , m_safeMode(safeMode)
    , m_title(std::move(title))
    , m_error(std::move(error))
    , m_stack(std::move(stack))
{ }

QString StartupErrorController::stackText() const
{
    return firstLines(m_stack, 40);
}

// The callback may schedule the page, and this controller with it, for deletion, so nothing should
// be added after the call that counts on a lasting page.
void StartupErrorController::retryStart()
{
    if (m_onRetry)
        m_onRetry();
}

void StartupErrorController::clearDataRetry()
{
    if (m_onClearData)
        m_onClearData();
}

void StartupErrorController::copyDetails()
{
    // Takes the whole stack, not the shortened one that stackText() gives to the page.
    copyToClipboard(m_title + QStringLiteral("\n\n") + m_error + QStringLiteral("\n\n") + m_stack);
}

ErrorCardController::ErrorCardController(QString title, QString errorText, QString backLabel,
                                         std::function<void()> onBack, QObject *parent)
    : QObject(parent)
    , m_onBack(std::move(onBack))
    , m_title(std::move(title))
    , m_errorText(std::move(errorText))
    , m_backLabel(std::move(backLabel))
{ }

void ErrorCardController::goBack()
{
    if (m_onBack)
        m_onBack();
}

} // namespace merrow
