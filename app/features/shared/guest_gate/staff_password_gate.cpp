/*
 * Asks for a password in a dialog and tells the awaiting caller whether it equals the one saved in
 * the config. QML writes the typed text into a controller through setPassword(), and ask() reads
 * it there once the dialog has closed. The gate holds plain pointers, so copies of it share the
 * same services, which must outlive each copy and each open check.
 */
#include "features/shared/guest_gate/staff_password_gate.h"

#include "core/l10n/kds_texts.h"
#include "core/log/log.h"
#include "core/router/screen_tools.h"
#include "engine/config/kds_config_notifier.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kds {

StaffPasswordController::StaffPasswordController(QString label, QObject *parent)
    : DialogContentController(parent)
    , m_label(std::move(label))
{ }

void StaffPasswordController::setPassword(const QString &password)
{
    // An unchanged text sends no signal, which ends the round trip of a two-way binding.
    if (password == m_password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

bool StaffPasswordGate::matches(const QString &typed, const QString &stored)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = stored.toUtf8();
    // A difference in size has to count by itself: shorter input is padded with 0 below, so "a"
    // would otherwise equal "a" followed by a null character.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::max(a.size(), b.size());
    // Runs to the end of the longer text without an early exit. XOR gives 0 for equal bytes and
    // the OR keeps each difference: '1' against '3' (0x31 ^ 0x33) leaves 2.
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>((i < a.size() ? a.at(i) : 0) ^ (i < b.size() ? b.at(i) : 0));
    return diff == 0;
}

StaffPasswordGate::StaffPasswordGate(DialogService &dialogs, KdsTexts &texts, KdsConfigNotifier &config, QString action)
    : m_dialogs(&dialogs)
    , m_texts(&texts)
    , m_config(&config)
    , m_action(std::move(action))
{ }

merrow::Task<bool> StaffPasswordGate::ask() const
{
    // The gate may go with its screen while the dialog is open: what the check needs is taken now.
    DialogService &dialogs = *m_dialogs;
    KdsTexts &texts = *m_texts;
    KdsConfigNotifier &config = *m_config;
    const QString action = m_action;
    const KdsLocalizations &t = texts.current();
    auto field = makeDialogController<StaffPasswordController>(t.text(tk::password));
    DialogOptions options;
    options.kind = u"员工密码验证"_s;
    options.title = t.text(tk::staff_password_title);
    options.text = t.text(tk::staff_password_hint);
    options.component = qmlModuleSource(u"features/shared/guest_gate/StaffPasswordDialog.qml"_s);
    options.controller = field;
    options.buttons = {DialogButton{t.text(tk::cancel), DialogButtonStyle::grey},
                       DialogButton{t.text(tk::confirm), DialogButtonStyle::filledOrange}};
    const std::optional<int> answer = co_await dialogs.open(std::move(options));
    // 1 is the position of the confirm button in the list above and also what submit() sends, so
    // reordering the buttons would break this test. Cancel (0) and a dialog closed without an
    // answer both give false.
    if (answer != 1)
        co_return false;
    // The saved password is read after the wait, so a change made while the dialog was open
    // counts.
    const bool right = matches(field->password(), config.state().savedPassword);
    Log::info(u"[Guard] 员工密码验证"_s, Json{{"action", action}, {"passed", right}});
    if (!right)
        dialogs.showNotice(Notice{texts.current().text(tk::staff_password_wrong), NoticeTone::error});
    co_return right;
}

} // namespace kds
