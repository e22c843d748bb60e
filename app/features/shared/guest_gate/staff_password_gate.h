#pragma once

#include "core/app_export.h"
#include "core/ui/dialog_service.h"

#include "merrow/core/task.h"
#include <QString>
#include <functional>

namespace kds {

class KdsConfigNotifier;
class KdsTexts;

// The password field of the staff check; the dialog's content.
class KDS_APP_EXPORT StaffPasswordController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the staff password gate")
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    explicit StaffPasswordController(QString label, QObject *parent = nullptr);

    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString label() const { return m_label; }

    // The field's Enter: answers as the confirm button does.
    Q_INVOKABLE void submit() { Q_EMIT closeRequested(1); }

Q_SIGNALS:
    void passwordChanged();

private:
    QString m_password;
    QString m_label;
};

// Screens that guests can touch (the take-number kiosk, the menu board) keep staff actions (settings,
// logout, leaving the program) behind the password of the staff member logged in on this display: the
// one the login saved. A wrong or cancelled entry changes nothing; the password never reaches a log.
class KDS_APP_EXPORT StaffPasswordGate
{
public:
    // action names the guarded action in the log line of each check.
    StaffPasswordGate(DialogService &dialogs, KdsTexts &texts, KdsConfigNotifier &config, QString action);

    // Opens the dialog and completes with true only for the right password; a wrong one shows an error
    // notice.
    [[nodiscard]] merrow::Task<bool> ask() const;
    // Equal texts, compared in a time that does not depend on where they differ.
    static bool matches(const QString &typed, const QString &stored);

private:
    DialogService *m_dialogs;
    KdsTexts *m_texts;
    KdsConfigNotifier *m_config;
    QString m_action;
};

} // namespace kds
