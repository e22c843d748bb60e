/*
 * Holds the texts and actions behind the crash views, one controller class for each view. The
 * texts are fixed at construction, and the toast of the details dialog is the one state that
 * changes later. What a button does beyond copying and closing comes in as a function, so the
 * controllers need no knowledge of the crash handler. A controller becomes the child of its view
 * and is deleted with it.
 */
#pragma once

#include "merrow/crash/crash_strings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QQuickItem;

namespace merrow {

class Clock;

// The notice shown after start-up: the error's first line and a details action. It stays until the
// action is pressed or it is dismissed.
class CrashNoticeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
public:
    // onAction may be empty; the action button then just closes the notice.
    CrashNoticeController(QString text, QString actionLabel, std::function<void()> onAction, QObject *parent = nullptr);
    QString text() const { return m_text; }
    QString actionLabel() const { return m_actionLabel; }

    // Asks for the notice to be closed first and runs the action second, so the details dialog
    // opens as the notice goes.
    Q_INVOKABLE void triggerAction();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    // The crash handler looks this signal up by its text form, closeRequested() without arguments.
    // Renamed or given a parameter, it would still compile but no longer close the view.
    void closeRequested();

private:
    QString m_text;
    QString m_actionLabel;
    std::function<void()> m_onAction;
};

// The details dialog: the error and its stack, to copy or to send with the logs.
class CrashDetailsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detailText READ detailText CONSTANT)
    Q_PROPERTY(QString copyAllLabel READ copyAllLabel CONSTANT)
    Q_PROPERTY(QString uploadLabel READ uploadLabel CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(bool uploadEnabled READ uploadEnabled CONSTANT)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
public:
    // The clock is kept by reference and must outlive the dialog; the context may be destroyed
    // earlier.
    CrashDetailsController(const CrashStrings &strings, QString detailText,
                           std::function<void(QQuickItem *)> uploadLogs, QQuickItem *context, Clock &clock,
                           QObject *parent = nullptr);
    QString title() const { return m_strings.detailTitle; }
    QString detailText() const { return m_detailText; }
    QString copyAllLabel() const { return m_strings.copyAll; }
    QString uploadLabel() const { return m_strings.uploadLogs; }
    QString closeLabel() const { return m_strings.close; }
    // The action is not replaced after construction, which is what lets the property be CONSTANT.
    bool uploadEnabled() const { return bool(m_uploadLogs); }
    QString toastText() const { return m_strings.copiedToClipboard; }
    bool toastVisible() const { return m_toastVisible; }

    Q_INVOKABLE void copyAll();
    // Leaves the dialog open, so the text can still be read or copied afterwards.
    Q_INVOKABLE void uploadLogs();
    Q_INVOKABLE void close();

Q_SIGNALS:
    // Emitted when the toast appears and again when it goes, so that bindings on toastVisible are
    // evaluated anew.
    void toastChanged();
    void closeRequested();

private:
    Clock &m_clock;
    CrashStrings m_strings;
    QString m_detailText;
    std::function<void(QQuickItem *)> m_uploadLogs;
    // Turns null when the screen is destroyed while the dialog is open.
    QPointer<QQuickItem> m_context;
    bool m_toastVisible = false;
};

// The full-screen page shown when the start-up fails; in safe mode after repeated failures.
class StartupErrorController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool safeMode READ safeMode CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(QString advice READ advice CONSTANT)
    Q_PROPERTY(QString stackHeader READ stackHeader CONSTANT)
    Q_PROPERTY(QString stackText READ stackText CONSTANT)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    Q_PROPERTY(QString clearDataLabel READ clearDataLabel CONSTANT)
    Q_PROPERTY(QString copyLabel READ copyLabel CONSTANT)
public:
    // The caller decides on safeMode from the count of failed starts; it stays as it is while the
    // page is open.
    StartupErrorController(const CrashStrings &strings, bool safeMode, QString title, QString error, QString stack,
                           std::function<void()> onRetry, std::function<void()> onClearData, QObject *parent = nullptr);
    bool safeMode() const { return m_safeMode; }
    // Safe mode changes the heading and adds the advice; the title, error and stack are the same
    // in both modes.
    QString heading() const { return m_safeMode ? m_strings.safeModeTitle : m_strings.startupFailedTitle; }
    QString title() const { return m_title; }
    QString errorText() const { return m_error; }
    QString advice() const { return m_safeMode ? m_strings.safeModeAdvice : QString(); }
    QString stackHeader() const { return m_strings.stackHeader; }
    // The first 40 lines, the number that the default stackHeader text names; change both
    // together.
    QString stackText() const;
    QString retryLabel() const { return m_strings.retryStart; }
    QString clearDataLabel() const { return m_strings.clearDataRetry; }
    QString copyLabel() const { return m_strings.copyDetails; }

    Q_INVOKABLE void retryStart();
    Q_INVOKABLE void clearDataRetry();
    Q_INVOKABLE void copyDetails();

private:
    // Either callback may be empty, and its button then has no effect.
    std::function<void()> m_onRetry;
    std::function<void()> m_onClearData;
    CrashStrings m_strings;
    bool m_safeMode;
    QString m_title;
    QString m_error;
    QString m_stack;
};

// The card shown in place of a part of a screen that failed to build.
class ErrorCardController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
public:
    ErrorCardController(QString title, QString errorText, QString backLabel, std::function<void()> onBack,
                        QObject *parent = nullptr);
    QString title() const { return m_title; }
    QString errorText() const { return m_errorText; }
    QString backLabel() const { return m_backLabel; }

    // Does not close the card: this class has no closeRequested(), so the card stays until its
    // parent is deleted or someone removes it.
    Q_INVOKABLE void goBack();

private:
    std::function<void()> m_onBack;
    QString m_title;
    QString m_errorText;
    QString m_backLabel;
};

} // namespace merrow
