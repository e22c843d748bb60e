/*
 * Holds the rows of a cashier printer form, checks what was typed and sends it to the cashier as
 * an add or an update. The forms write their edits into one text map keyed by field, and
 * validation and the request both read that map instead of the forms. Saving and scanning start as
 * detached coroutines and are refused while the busy flag is set. After waiting for the cashier,
 * each coroutine checks that the controller still exists before it touches it. A refusal or a
 * caught error clears the flag, so the user can try again.
 */
#include "features/printers/cashier_printer_form_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/ui/dialog_service.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "link/cashier_commands.h"
#include "merrow/core/awaitables.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

FormRow cashierFormRow(const QString &key, const QString &label, const QString &hint, const QString &value)
{
    FormRow row = FormRow::fixed(key, FormKind::text, label);
    row.hint = hint;
    row.text = value;
    row.value = value;
    return row;
}

} // namespace

CashierPrinterFormController::CashierPrinterFormController(ScreenTools tools, CashierCommands &cashier, bool bluetooth,
                                                           std::optional<CashierPrinter> printer, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_cashier(cashier)
    , m_bluetooth(bluetooth)
    , m_given(std::move(printer))
    , m_infoForm(this)
    , m_detailForm(this)
    , m_extraForm(this)
{
    // For a new printer the fields start from the defaults of CashierPrinter, the port included.
    const CashierPrinter given = m_given.value_or(CashierPrinter());
    m_texts.insert(u"name"_s, given.name);
    m_infoForm.setTitle(u"打印机信息"_s);
    m_infoForm.reset({cashierFormRow(u"name"_s, u"打印机名称"_s, u"请输入打印机名称"_s, m_texts.value(u"name"_s))});
    if (m_bluetooth) {
        m_texts.insert(u"mac"_s, given.mac);
        m_detailForm.setTitle(u"蓝牙设备"_s);
        m_detailForm.reset(
            {cashierFormRow(u"mac"_s, u"MAC地址"_s, u"例如: AA:BB:CC:DD:EE:FF"_s, m_texts.value(u"mac"_s))});
    } else {
        // Each branch stores the keys of its own printer kind alone. A key that was not stored
        // reads back as an empty string from m_texts.
        m_texts.insert(u"ip"_s, given.ip);
        m_texts.insert(u"port"_s, QString::number(given.port));
        m_texts.insert(u"deviceId"_s, given.deviceId);
        m_detailForm.setTitle(u"网络设置"_s);
        m_detailForm.reset({cashierFormRow(u"ip"_s, u"IP地址"_s, u"例如: 192.168.1.100"_s, m_texts.value(u"ip"_s)),
                            cashierFormRow(u"port"_s, u"端口号"_s, u"默认: 9100"_s, m_texts.value(u"port"_s))});
        m_extraForm.setTitle(u"高级设置"_s);
        m_extraForm.reset(
            {cashierFormRow(u"deviceId"_s, u"设备ID"_s, u"可选，设备唯一标识"_s, m_texts.value(u"deviceId"_s))});
    }
    // One handler can serve the three forms because their keys do not overlap. Without this copy,
    // validate() and request() would go on seeing the starting values.
    for (FormModel *form : {&m_infoForm, &m_detailForm, &m_extraForm})
        connect(form, &FormModel::edited, this,
                [this](const QString &key, const QVariant &value) { m_texts.insert(key, value.toString()); });
}

QString CashierPrinterFormController::title() const
{
    const bool edit = m_given.has_value();
    if (m_bluetooth)
        return edit ? u"编辑蓝牙打印机"_s : u"添加蓝牙打印机"_s;
    return edit ? u"编辑WiFi打印机"_s : u"添加WiFi打印机"_s;
}

QString CashierPrinterFormController::scanText() const
{
    return m_tools.texts.current().text(tk::scan);
}

void CashierPrinterFormController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

bool CashierPrinterFormController::validate()
{
    bool ok = true;
    // Passes the error on even when it is empty, so a message left by an earlier attempt is
    // replaced once the field is right. The result stays false after the first failure, yet the
    // later fields are still checked, so one attempt marks all the wrong ones.
    const auto check = [&ok](FormModel &form, const QString &key, const QString &error) {
        form.setError(key, error);
        ok = ok && error.isEmpty();
    };
    check(m_infoForm, u"name"_s, m_texts.value(u"name"_s).isEmpty() ? u"请输入打印机名称"_s : QString());
    if (m_bluetooth) {
        // Six pairs of hexadecimal digits, with a colon or a hyphen after each of the first five.
        // Twelve digits in a row without separators are turned down.
        static const QRegularExpression macShape(u"^([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})$"_s);
        const QString mac = m_texts.value(u"mac"_s);
        check(m_detailForm, u"mac"_s,
              mac.isEmpty()                         ? u"请输入MAC地址"_s
                  : !macShape.match(mac).hasMatch() ? u"请输入正确的MAC地址格式"_s
                                                    : QString());
        return ok;
    }
    static const QRegularExpression ipShape(u"^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"_s);
    const QString ip = m_texts.value(u"ip"_s);
    check(m_detailForm, u"ip"_s,
          ip.isEmpty()                        ? u"请输入IP地址"_s
              : !ipShape.match(ip).hasMatch() ? u"请输入正确的IP地址格式"_s
                                              : QString());
    const QString port = m_texts.value(u"port"_s);
    bool isInt = false;
    // toInt() gives 0 both for "0" and for text it cannot read, so isInt is tested as well. 65535
    // passes, while 0, 70000 and "abc" get the range message.
    const int n = port.toInt(&isInt, 10);
    check(m_detailForm, u"port"_s,
          port.isEmpty()                       ? u"请输入端口号"_s
              : (!isInt || n < 1 || n > 65535) ? u"端口号范围: 1-65535"_s
                                               : QString());
    return ok;
}

CashierPrinter CashierPrinterFormController::request() const
{
    CashierPrinter printer;
    printer.kind = m_bluetooth ? CashierPrinter::Kind::bluetooth : CashierPrinter::Kind::wifi;
    printer.name = m_texts.value(u"name"_s).trimmed();
    if (m_bluetooth) {
        printer.mac = m_texts.value(u"mac"_s).trimmed();
    } else {
        printer.ip = m_texts.value(u"ip"_s).trimmed();
        bool ok = false;
        const int port = m_texts.value(u"port"_s).trimmed().toInt(&ok, 10);
        // request() can be called without validate(), so a port that does not parse becomes 9100
        // here. In a save, validate() has already turned such text down.
        printer.port = ok ? port : 9100;
        printer.deviceId = m_texts.value(u"deviceId"_s).trimmed();
    }
    // The id ties an update to the printer being edited; a new printer keeps the default id.
    if (m_given)
        printer.id = m_given->id;
    return printer;
}

void CashierPrinterFormController::save()
{
    if (!m_busy)
        merrow::runDetached(runSave(), m_tools.errors);
}

void CashierPrinterFormController::scan()
{
    if (!m_busy)
        merrow::runDetached(runScan(), m_tools.errors);
}

merrow::Task<void> CashierPrinterFormController::runSave()
{
    if (!validate())
        co_return;
    // The page can be closed while the cashier answers, which destroys this object. The guarded
    // pointer then reads as null, and the coroutine must end without using any member.
    QPointer<CashierPrinterFormController> self(this);
    DialogService &dialogs = m_tools.dialogs;
    const KdsLocalizations &t = m_tools.texts.current();
    setBusy(true);
    try {
        CashierPrinter printer = request();
        KdsWsMessage reply;
        if (m_given)
            reply = co_await m_cashier.updateCashierPrinter(std::move(printer));
        else
            reply = co_await m_cashier.addCashierPrinter(std::move(printer));
        if (!self)
            co_return;
        if (reply.success) {
            // This path returns with the busy flag still set, so another tap on save is ignored
            // while the page closes.
            m_tools.router.pop();
            co_return;
        }
        // The cashier PC refused: its reason shows and the form stays as typed.
        dialogs.showNotice(Notice{t.format(tk::save_failed, reply.msg.value_or(QString())), NoticeTone::error});
    } catch (const std::exception &e) {
        // A failure can also arrive after the page has gone, so the same check is needed before
        // the notice and before setBusy().
        if (!self)
            co_return;
        dialogs.showNotice(Notice{t.format(tk::save_failed, QString::fromUtf8(e.what())), NoticeTone::error});
    }
    setBusy(false);
}

merrow::Task<void> CashierPrinterFormController::runScan()
{
    QPointer<CashierPrinterFormController> self(this);
    DialogService &dialogs = m_tools.dialogs;
    const KdsLocalizations &t = m_tools.texts.current();
    setBusy(true);
    try {
        const CashierReply<BluetoothScan> scan = co_await m_cashier.scanBluetooth();
        if (!self)
            co_return;
        // Only the envelope is read: it decides between the success and the failure notice, and
        // the MAC field stays as typed.
        const KdsWsMessage &reply = scan.envelope;
        if (reply.success)
            dialogs.showNotice(Notice{t.text(tk::scan_completed)});
        else
            dialogs.showNotice(
                Notice{t.format(tk::scan_failed, KdsFailureNotifier::replyReason(t, reply)), NoticeTone::error});
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        dialogs.showNotice(Notice{t.format(tk::scan_failed, QString::fromUtf8(e.what())), NoticeTone::error});
    }
    setBusy(false);
}

} // namespace kds
