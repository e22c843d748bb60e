/*
 * Each question becomes a DialogOptions filled with the current texts, is opened on the
 * DialogService, and the index of the pressed button is turned back into the answer the login flow
 * expects. Buttons count from zero in list order, so a buttons list and the index compared below
 * it must change together. The connecting dialog works differently: openConnecting() runs it
 * detached and keeps its request, and closeConnecting() later answers that request from code. The
 * two share a flag that tells such a close from a press of Cancel.
 */
#include "features/login/kds_login_dialogs_service.h"

#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "merrow/core/awaitables.h"

using namespace Qt::StringLiterals;

namespace kds {

KdsServiceLoginDialogs::KdsServiceLoginDialogs(DialogService &dialogs, KdsTexts &texts)
    : m_dialogs(dialogs)
    , m_texts(texts)
{ }

// Keeps three outcomes apart: index 1 gives true, Cancel at index 0 gives false, and a dialog
// closed without a button gives nothing.
merrow::Task<std::optional<bool>> KdsServiceLoginDialogs::showReconnectDialog(QString current, QString target)
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.kind = u"切换服务器"_s;
    options.title = t.text(tk::switch_server);
    options.text = t.text(tk::current_connection) + current + u"\n即将连接："_s + target
        + u"\n\n确认切换后将断开当前连接并连接新地址。"_s;
    options.buttons = {{t.text(tk::cancel), DialogButtonStyle::text},
                       {t.text(tk::confirm_switch), DialogButtonStyle::filledOrange}};
    const std::optional<int> answer = co_await m_dialogs.open(std::move(options));
    if (!answer)
        co_return std::nullopt;
    co_return *answer == 1;
}

merrow::Task<bool> KdsServiceLoginDialogs::confirmSwitchIp(QString address)
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.title = t.text(tk::switch_server);
    options.text = t.format(tk::lan_detected_switch, address);
    options.buttons = {{t.text(tk::keep_current), DialogButtonStyle::text},
                       {t.text(tk::switch_server), DialogButtonStyle::text}};
    const std::optional<int> answer = co_await m_dialogs.open(std::move(options));
    // An empty optional never equals 1, so closing the dialog without a button counts as keeping
    // the current address.
    co_return answer == 1;
}

QString KdsServiceLoginDialogs::troubleshootText(const KdsLocalizations &t, const QString &address,
                                                 const QString &cause)
{
    // The empty second entry becomes a blank line between the cause and the items once the list is
    // joined. Only the first item takes the address.
    QStringList lines{u"原因："_s + cause, QString()};
    lines.append(t.format(tk::ts_item1, address));
    for (const TextKey key :
         {tk::ts_item2, tk::ts_item3, tk::ts_item4, tk::ts_item5, tk::ts_item6, tk::ts_item7, tk::ts_item8})
        lines.append(t.text(key));
    return lines.join(u'\n');
}

merrow::Task<void> KdsServiceLoginDialogs::showConnectionTroubleshoot(QString address, QString cause)
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.title = t.text(tk::conn_failed_troubleshoot);
    options.text = troubleshootText(t, address, cause);
    options.scrollable = true;
    options.buttons = {{t.text(tk::got_it), DialogButtonStyle::text}};
    // The answer is dropped, as callers wait only for the dialog to close.
    co_await m_dialogs.open(std::move(options));
}

void KdsServiceLoginDialogs::openConnecting(QString address, std::function<void()> onCancel)
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.title = t.text(tk::connecting_server);
    options.text = t.format(tk::server_ip, address) + u"\n"_s + t.text(tk::establishing_connection);
    options.buttons = {{t.text(tk::cancel), DialogButtonStyle::danger}};
    // Neither a tap outside nor the back action closes it.
    options.dismissible = false;
    // The lambda captures nothing and gets all it needs as parameters, because a coroutine keeps
    // its parameters in its frame while captures would go with the temporary lambda. The shared
    // flag therefore stays valid even if this object goes first, but the DialogService is held by
    // reference and must outlive the dialog.
    merrow::runDetached(
        [](DialogService &dialogs, DialogOptions options, std::function<void()> onCancel,
           std::shared_ptr<bool> closing) -> merrow::Task<void> {
            const std::optional<int> answer = co_await dialogs.open(std::move(options));
            if (answer == 0 && !*closing)
                onCancel();
        }(m_dialogs, std::move(options), std::move(onCancel), m_closingConnecting),
        merrow::logErrors(u"[LOGIN] 连接弹框异常"_s));
    // Must come after runDetached(): the coroutine has to have reached open() for current() to be
    // this dialog's request.
    m_connecting = m_dialogs.current();
}

void KdsServiceLoginDialogs::closeConnecting()
{
    // The QPointer is null before the first dialog, after an earlier close and once the request is
    // destroyed, so calling this with nothing open does nothing.
    if (!m_connecting)
        return;
    // The dialog's one button closes it; marked so that this close is not taken for a cancel.
    *m_closingConnecting = true;
    // Index 0 is also what Cancel gives. The flag is true only during this call, so the waiting
    // coroutine has to resume inside it to see the mark. It is reset straight after because the
    // next connecting dialog uses the same flag and must still hear its Cancel.
    m_connecting->answer(0);
    *m_closingConnecting = false;
    m_connecting.clear();
}

merrow::Task<void> KdsServiceLoginDialogs::showTimeSkew(QString skewText, QString timeText)
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.title = t.text(tk::device_time_skew);
    options.text = t.format(tk::time_skew_hint, skewText, timeText);
    options.buttons = {{t.text(tk::got_it), DialogButtonStyle::text}};
    options.dismissible = false;
    co_await m_dialogs.open(std::move(options));
}

merrow::Task<bool> KdsServiceLoginDialogs::confirmExitApp()
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.title = t.text(tk::exit_program);
    options.text = t.text(tk::exit_app_confirm);
    options.buttons = {{t.text(tk::cancel), DialogButtonStyle::text},
                       {t.text(tk::exit_confirm), DialogButtonStyle::text}};
    const std::optional<int> answer = co_await m_dialogs.open(std::move(options));
    co_return answer == 1;
}

// The list is taken by value, so it is still there for the size check after the wait.
merrow::Task<std::optional<int>> KdsServiceLoginDialogs::pickServer(QList<mdns::MdnsService> servers)
{
    const KdsLocalizations &t = m_texts.current();
    DialogOptions options;
    options.title = t.text(tk::select_lan_server);
    for (const mdns::MdnsService &s : servers)
        options.buttons.append({s.displayName + u"  "_s + s.ip, DialogButtonStyle::text});
    options.buttons.append({t.text(tk::cancel), DialogButtonStyle::grey});
    const std::optional<int> answer = co_await m_dialogs.open(std::move(options));
    // Cancel stands after the servers, so its index equals their number: with three servers, 0 to
    // 2 pick one and 3 cancels.
    if (!answer || *answer >= servers.size())
        co_return std::nullopt;
    co_return answer;
}

} // namespace kds
