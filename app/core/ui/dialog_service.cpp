/*
 * Opens dialogs for coroutines that await their answer, and shows one timed notice at a time. open
 * makes a DialogRequest, lists it as the topmost dialog and hands back a coroutine that waits on
 * it. A button, a tap outside or the content's controller all end in DialogRequest::finish, which
 * takes effect once: it signals finished, upon which the service drops the request, and then
 * resumes the waiting coroutines. Notices take a separate path, through m_notice and its timer.
 */
#include "core/ui/dialog_service.h"

#include "core/log/log.h"
#include "core/theme/app_theme.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {
merrow::Task<std::optional<int>> answerOf(DialogRequest *request)
{
    const int index = co_await request->closed();
    if (index < 0)
        co_return std::nullopt;
    co_return index;
}

// confirm puts the cancel button at index 0 and the confirm button at 1, so index 0 and a
// dismissed dialog both give false.
merrow::Task<bool> isConfirmed(merrow::Task<std::optional<int>> answer)
{
    co_return co_await std::move(answer) == std::optional<int>(1);
}

QString styleName(DialogButtonStyle style)
{
    switch (style) {
    case DialogButtonStyle::text:
        return u"text"_s;
    case DialogButtonStyle::grey:
        return u"muted"_s;
    case DialogButtonStyle::danger:
        return u"danger"_s;
    case DialogButtonStyle::filledOrange:
        return u"filled"_s;
    }
    return u"text"_s;
}
} // namespace

DialogRequest::DialogRequest(DialogOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Keeps the QML engine's garbage collector from deleting an object that C++ owns; the same
    // goes for the content controller below.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    if (DialogContentController *content = m_options.controller.get()) {
        QJSEngine::setObjectOwnership(content, QJSEngine::CppOwnership);
        // Goes straight to finish, past the button range check and the dismissible flag: content
        // may answer 7 in a dialog with two buttons, and the caller gets 7. Any negative answer
        // becomes -1.
        connect(content, &DialogContentController::closeRequested, this,
                [this](int answer) { finish(answer < 0 ? -1 : answer); });
    }
}

QVariantList DialogRequest::buttonList() const
{
    QVariantList list;
    for (const DialogButton &button : m_options.buttons)
        list.append(QVariantMap{{u"text"_s, button.text}, {u"style"_s, styleName(button.style)}});
    return list;
}

QStringList DialogRequest::buttonTexts() const
{
    QStringList texts;
    for (const DialogButton &button : m_options.buttons)
        texts.append(button.text);
    return texts;
}

void DialogRequest::answer(int index)
{
    // An index without a button is ignored and the dialog stays open; with two buttons only 0 and
    // 1 close it.
    if (index < 0 || index >= m_options.buttons.size())
        return;
    finish(index);
}

void DialogRequest::dismiss()
{
    if (m_options.dismissible)
        finish(-1);
}

void DialogRequest::finish(int index)
{
    // The first answer wins; a second tap while the dialog is closing changes nothing.
    if (m_finished)
        return;
    m_finished = true;
    m_result = index;
    // Comes before the waiters resume, so that the service has already taken this dialog off its
    // list when the caller goes on, perhaps to open the next one.
    Q_EMIT finished(index);
    // Moved to a local list because resumed code runs inside this call; the loop below touches no
    // member of the request.
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter &waiter : waiters) {
        *waiter.slot = index;
        // The slot lies in the awaiter of the suspended coroutine, so it has to be written before
        // the resume, which may end that coroutine.
        waiter.handle.resume();
    }
}

DialogService::DialogService(merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_noticeTimer(clock.createTimer(this))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer.get(), &merrow::ClockTimer::timeout, this, [this] {
        m_notice.reset();
        Q_EMIT noticeChanged();
    });
}

// Dialogs still open when the service goes (only at the end of the process) never answer: resuming their
// callers then could reach objects that are already gone.
DialogService::~DialogService() = default;

// Opens at once; the returned coroutine only waits for the answer.
merrow::Task<std::optional<int>> DialogService::open(DialogOptions options)
{
    auto *request = new DialogRequest(std::move(options), this);
    connect(request, &DialogRequest::finished, this, [this, request] { onFinished(request); });
    m_open.append(request);
    // Copied before the signals, so that dialogOpened does not depend on what the slots of
    // openDialogsChanged do with the request.
    const QString kind = request->kind();
    Q_EMIT openDialogsChanged();
    Q_EMIT dialogOpened(kind);
    return answerOf(request);
}

merrow::Task<bool> DialogService::confirm(const QString &title, const QString &text, const QString &cancelText,
                                          const QString &confirmText, DialogButtonStyle confirmStyle,
                                          const QString &kind)
{
    DialogOptions question;
    question.kind = kind;
    question.title = title;
    question.text = text;
    question.buttons = {{cancelText, DialogButtonStyle::text}, {confirmText, confirmStyle}};
    return isConfirmed(open(std::move(question)));
}

void DialogService::showNotice(Notice notice)
{
    const int duration = notice.durationMs;
    m_notice = std::move(notice);
    // One timer serves all notices: a new notice replaces the old one and starts the timer with
    // its own duration.
    m_noticeTimer->start(duration);
    Q_EMIT noticeChanged();
}

void DialogService::onFinished(DialogRequest *request)
{
    // Taken off before the signals go out, so that their listeners no longer find it among the
    // open dialogs.
    m_open.removeAll(request);
    // Deleted later: the host may still be closing its popup, and the awaiting coroutine reads nothing
    // from the request after it resumed.
    request->deleteLater();
    Q_EMIT openDialogsChanged();
    Q_EMIT dialogClosed(request->kind());
}

QList<QObject *> DialogService::openDialogs() const
{
    QList<QObject *> list;
    for (const QPointer<DialogRequest> &request : m_open) {
        if (request)
            list.append(request.data());
    }
    return list;
}

DialogRequest *DialogService::current() const
{
    // New dialogs are appended, so the search from the back finds the topmost one that still
    // exists.
    for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

} // namespace kds

namespace kds {

QColor DialogService::noticeColor() const
{
    switch (noticeTone()) {
    case NoticeTone::error:
        return AppTheme::red();
    case NoticeTone::success:
        return AppTheme::green();
    case NoticeTone::warning:
        return AppTheme::orange();
    case NoticeTone::plain:
        break;
    }
    // Reached for a plain notice and also when none is shown, since noticeTone then gives plain.
    return AppTheme::noticeBackground();
}

void DialogRequest::setContentError(const QString &error)
{
    if (error == m_contentError)
        return;
    m_contentError = error;
    Q_EMIT contentErrorChanged();
}

void DialogService::contentFailed(DialogRequest *request, const QString &error)
{
    // Only the first failure of a dialog is logged and shown; later reports for it are dropped.
    if (!request || !request->contentError().isEmpty())
        return;
    Log::error(QStringLiteral("[UI] 弹窗内容无法加载: ") + request->kind(),
               Json{{"component", request->component().toString()}, {"error", error}});
    // A blank error text is replaced by the component's URL, because an empty contentError means
    // that the content is showing.
    request->setContentError(error.trimmed().isEmpty() ? request->component().toString() : error.trimmed());
}

} // namespace kds
