#pragma once

#include "core/app_export.h"

#include "merrow/core/task.h"
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <coroutine>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

// How a dialog button looks.
enum class DialogButtonStyle {
    text, // a text button in the theme colour
    grey, // a plain grey text button
    danger, // a red text button
    filledOrange, // an orange button with white text
};

struct DialogButton
{
    QString text;
    DialogButtonStyle style = DialogButtonStyle::text;
};

// The controller of a dialog's own QML content (a quantity pad, a reason list, a form). The content
// component gets it as its required property "controller"; the caller keeps it (makeDialogController) to
// read what was chosen once the dialog has closed, and tests drive it without a window.
class KDS_APP_EXPORT DialogContentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the dialog")

public:
    using QObject::QObject;

Q_SIGNALS:
    // Closes the dialog with this answer, as a button of that index would; -1 closes it without an
    // answer, whether or not a tap outside may.
    void closeRequested(int answer);
};

// Makes a dialog content controller that the caller and the open dialog share. It is deleted through the
// event loop once both let go, so the dialog's QML never sees it vanish while it is being torn down.
template <typename C, typename... Args> std::shared_ptr<C> makeDialogController(Args &&...args)
{
    return std::shared_ptr<C>(new C(std::forward<Args>(args)...), [](C *controller) { controller->deleteLater(); });
}

// What a dialog shows and how it may be closed.
struct DialogOptions
{
    // The observer's name for the dialog (dialogs have no route name).
    QString kind = QStringLiteral("DialogRoute");
    QString title;
    std::optional<QColor> titleColor; // the theme's text colour unless given
    bool titleBold = false;
    bool titleCentered = false;
    QString text;
    bool scrollable = false; // long content scrolls inside the dialog
    bool wide = false; // the content takes the dialog's full width (a wide dialog)
    // A QML component shown under the text, bound to its own controller; none when empty.
    QUrl component;
    std::shared_ptr<DialogContentController> controller;
    QList<DialogButton> buttons;
    // A tap outside the dialog closes it without an answer.
    bool dismissible = true;
};

// One open dialog as QML renders it; answered through answer() or dismiss().
class KDS_APP_EXPORT DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through DialogService")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool hasTitleColor READ hasTitleColor CONSTANT)
    Q_PROPERTY(QColor titleColor READ titleColor CONSTANT)
    Q_PROPERTY(bool titleBold READ titleBold CONSTANT)
    Q_PROPERTY(bool titleCentered READ titleCentered CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool scrollable READ scrollable CONSTANT)
    Q_PROPERTY(bool wide READ wide CONSTANT)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(bool hasComponent READ hasComponent CONSTANT)
    Q_PROPERTY(QUrl component READ component CONSTANT)
    Q_PROPERTY(kds::DialogContentController *controller READ controller CONSTANT)
    // [{text, style}] with style "text", "muted", "danger" or "filled" (the styles of KdsButton).
    Q_PROPERTY(QVariantList buttons READ buttonList CONSTANT)
    // Why the dialog's own component could not be shown; empty while it shows.
    Q_PROPERTY(QString contentError READ contentError NOTIFY contentErrorChanged)

public:
    explicit DialogRequest(DialogOptions options, QObject *parent = nullptr);

    const DialogOptions &options() const { return m_options; }
    QString kind() const { return m_options.kind; }
    QString title() const { return m_options.title; }
    bool hasTitleColor() const { return m_options.titleColor.has_value(); }
    QColor titleColor() const { return m_options.titleColor.value_or(QColor()); }
    bool titleBold() const { return m_options.titleBold; }
    bool titleCentered() const { return m_options.titleCentered; }
    QString text() const { return m_options.text; }
    bool scrollable() const { return m_options.scrollable; }
    bool wide() const { return m_options.wide; }
    bool dismissible() const { return m_options.dismissible; }
    bool hasComponent() const { return !m_options.component.isEmpty(); }
    QUrl component() const { return m_options.component; }
    DialogContentController *controller() const { return m_options.controller.get(); }
    QVariantList buttonList() const;
    QString contentError() const { return m_contentError; }
    void setContentError(const QString &error);
    // The button texts, for tests.
    QStringList buttonTexts() const;

    // The button at index was pressed.
    Q_INVOKABLE void answer(int index);
    // A tap outside: closes the dialog without an answer when it may be dismissed.
    Q_INVOKABLE void dismiss();

    bool isFinished() const { return m_finished; }
    int result() const { return m_result; }

    // Resumes the awaiting coroutine as soon as the dialog closes (at once, not through the event loop,
    // so that what follows the answer happens in the same turn). The answer is kept in the awaiter, so the
    // request may be gone by the time the caller reads it.
    struct Awaiter
    {
        QPointer<DialogRequest> request;
        int result = -1;
        bool await_ready() const noexcept { return !request || request->isFinished(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { request->m_waiters.append({handle, &result}); }
        int await_resume() const noexcept { return request && request->isFinished() ? request->result() : result; }
    };
    Awaiter closed() { return Awaiter{this}; }

Q_SIGNALS:
    // The index of the pressed button (or the content's answer), -1 without an answer.
    void finished(int index);
    void contentErrorChanged();

private:
    void finish(int index);

    struct Waiter
    {
        std::coroutine_handle<> handle;
        int *slot;
    };

    DialogOptions m_options;
    QString m_contentError;
    bool m_finished = false;
    int m_result = -1;
    QList<Waiter> m_waiters;
};

// How a notice looks: the plain dark bar, red for a failure, green for a success, orange for a warning.
enum class NoticeTone { plain, error, success, warning };

// A short message at the foot of the screen that goes by itself.
struct Notice
{
    QString text = {};
    NoticeTone tone = NoticeTone::plain;
    QString icon = {}; // a name of the icon font, none when empty
    int durationMs = 2000;
};

// The one way controllers open dialogs and show notices. A controller awaits open() and gets the index of
// the pressed button, or nothing when the dialog was dismissed; QML (DialogHost) renders the open dialogs
// and the notice; tests answer them through current(). Nothing blocks: the awaiting coroutine resumes
// when the dialog closes.
class KDS_APP_EXPORT DialogService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // The open dialogs, oldest first; the last one is on top.
    Q_PROPERTY(QList<QObject *> openDialogs READ openDialogs NOTIFY openDialogsChanged)
    Q_PROPERTY(bool noticeShown READ isNoticeShown NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY noticeChanged)
    // The notice's colour: the theme's red, green or orange, or the plain bar's.
    Q_PROPERTY(QColor noticeColor READ noticeColor NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeIcon READ noticeIcon NOTIFY noticeChanged)

public:
    // The clock times the notices.
    explicit DialogService(merrow::Clock &clock, QObject *parent = nullptr);
    ~DialogService() override;

    // Opens a dialog and completes when it closes: the index of the pressed button (or the content's
    // answer), or nothing. Build the options in a variable, not in braces inside the co_await: g++ 12
    // destroys a braced aggregate made inside a co_await expression twice.
    [[nodiscard]] merrow::Task<std::optional<int>> open(DialogOptions options);
    // Asks the standard question (title, text, a cancel and a confirm button; a tap outside cancels):
    // true only when the confirm button was pressed.
    [[nodiscard]] merrow::Task<bool> confirm(const QString &title, const QString &text, const QString &cancelText,
                                             const QString &confirmText,
                                             DialogButtonStyle confirmStyle = DialogButtonStyle::text,
                                             const QString &kind = QStringLiteral("DialogRoute"));

    QList<QObject *> openDialogs() const;
    // From the host: the dialog's own component could not be loaded (a file or module missing). Logged; the
    // dialog shows the error in its place and keeps its buttons.
    Q_INVOKABLE void contentFailed(kds::DialogRequest *request, const QString &error);
    // The dialog on top, nullptr when none is open.
    DialogRequest *current() const;
    int openCount() const { return int(m_open.size()); }

    // Shows a notice for its duration, in place of the one shown.
    void showNotice(Notice notice);
    bool isNoticeShown() const { return m_notice.has_value(); }
    QString noticeText() const { return m_notice ? m_notice->text : QString(); }
    bool noticeIsError() const { return m_notice && m_notice->tone == NoticeTone::error; }
    QColor noticeColor() const;
    NoticeTone noticeTone() const { return m_notice ? m_notice->tone : NoticeTone::plain; }
    QString noticeIcon() const { return m_notice ? m_notice->icon : QString(); }

Q_SIGNALS:
    void openDialogsChanged();
    void noticeChanged();
    // For the route observer.
    void dialogOpened(const QString &kind);
    void dialogClosed(const QString &kind);

private:
    void onFinished(DialogRequest *request);

    QList<QPointer<DialogRequest>> m_open;
    std::optional<Notice> m_notice;
    std::unique_ptr<merrow::ClockTimer> m_noticeTimer;
};

} // namespace kds
