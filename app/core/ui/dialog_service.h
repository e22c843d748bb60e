#pragma once

#include "app_entry.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <coroutine>
#include <optional>
#include <qcoro/qcorotask.h>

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

// What a dialog shows and how it may be closed.
struct DialogSpec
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
    // [{text, style}] with style "text", "grey", "danger" or "filledOrange".
    Q_PROPERTY(QVariantList buttons READ buttonList CONSTANT)

public:
    explicit DialogRequest(DialogSpec spec, QObject *parent = nullptr);

    const DialogSpec &spec() const { return m_spec; }
    QString kind() const { return m_spec.kind; }
    QString title() const { return m_spec.title; }
    bool hasTitleColor() const { return m_spec.titleColor.has_value(); }
    QColor titleColor() const { return m_spec.titleColor.value_or(QColor()); }
    bool titleBold() const { return m_spec.titleBold; }
    bool titleCentered() const { return m_spec.titleCentered; }
    QString text() const { return m_spec.text; }
    bool scrollable() const { return m_spec.scrollable; }
    bool wide() const { return m_spec.wide; }
    bool dismissible() const { return m_spec.dismissible; }
    QVariantList buttonList() const;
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
    // The index of the pressed button, -1 without an answer.
    void finished(int index);

private:
    void finish(int index);

    struct Waiter
    {
        std::coroutine_handle<> handle;
        int *slot;
    };

    DialogSpec m_spec;
    bool m_finished = false;
    int m_result = -1;
    QList<Waiter> m_waiters;
};

// The one way controllers open dialogs. A controller awaits open() and gets the index of the pressed
// button, or nothing when the dialog was dismissed; QML (DialogHost) renders the open dialogs; tests
// answer them through current(). Nothing blocks: the awaiting coroutine resumes when the dialog closes.
class KDS_APP_EXPORT DialogService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // The open dialogs, oldest first; the last one is on top.
    Q_PROPERTY(QList<QObject *> openDialogs READ openDialogs NOTIFY openDialogsChanged)

public:
    explicit DialogService(QObject *parent = nullptr);
    ~DialogService() override;

    // Opens a dialog and completes when it closes: the index of the pressed button, or nothing.
    [[nodiscard]] QCoro::Task<std::optional<int>> open(DialogSpec spec);

    QList<QObject *> openDialogs() const;
    // The dialog on top, nullptr when none is open.
    DialogRequest *current() const;
    int openCount() const { return int(m_open.size()); }

Q_SIGNALS:
    void openDialogsChanged();
    // For the route observer.
    void dialogOpened(const QString &kind);
    void dialogClosed(const QString &kind);

private:
    void onFinished(DialogRequest *request);

    QList<QPointer<DialogRequest>> m_open;
};

} // namespace kds
