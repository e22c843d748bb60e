/*
 * Sends bytes typed as hexadecimal to one printer and keeps a list of what was sent and what came
 * of it. send() parses the command, sets the busy flag, then records and logs the bytes before
 * handing them to runSend(). That coroutine takes the network or the Bluetooth path and turns the
 * reply, the result or a caught error into one record. It works on copies, and touches the
 * controller again only after checking that it still exists.
 */
#include "features/printers/printer_console_controller.h"

#include "core/l10n/kds_localizations.h"
#include "features/printers/printer_view_rules.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "merrow/device/printer_connector_native.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace PR = PrinterViewRules;

PrinterConsoleController::PrinterConsoleController(Target target, const KdsTexts &texts,
                                                   merrow::UnifiedPrintConnector &connector, AppLogQueue &logQueue,
                                                   QObject *parent)
    : DialogContentController(parent)
    , m_target(std::move(target))
    , m_connector(connector)
    , m_log(logQueue)
{
    const KdsLocalizations &t = texts.current();
    // The values are matched to the members of Texts by position. They are all strings, so two
    // entries in the wrong order would still compile and show the wrong words.
    m_texts = Texts{t.text(tk::cmd_target),
                    t.text(tk::select_preset_command),
                    t.text(tk::command_hex_label),
                    t.text(tk::cmd_send),
                    t.text(tk::cmd_sending),
                    t.text(tk::clear_records),
                    t.text(tk::cmd_response_log),
                    t.text(tk::cmd_format_error),
                    t.text(tk::cmd_recv_prefix),
                    t.text(tk::cmd_recv_none),
                    t.text(tk::cmd_offline),
                    t.text(tk::cmd_send_failed_prefix),
                    t.text(tk::cmd_send_success_ble),
                    t.text(tk::cmd_send_failed_ble),
                    t.text(tk::cmd_ticket_build_failed),
                    t.text(tk::cmd_offline_ble)};
    m_title = t.format(tk::command_debug_title, m_target.name);
}

merrow::Task<void> PrinterConsoleController::open(ScreenTools tools, merrow::UnifiedPrintConnector &connector,
                                                  AppLogQueue &logQueue, Target target)
{
    const KdsLocalizations &t = tools.texts.current();
    auto console = makeDialogController<PrinterConsoleController>(std::move(target), tools.texts, connector, logQueue);
    DialogOptions options;
    options.kind = u"指令调试"_s;
    // The target has been moved into the controller by now, so the title must come from there.
    options.title = console->title();
    options.component = qmlModuleSource(u"features/printers/PrinterConsoleDialog.qml"_s);
    options.controller = console;
    options.buttons = {DialogButton{t.text(tk::close), DialogButtonStyle::text}};
    (void)co_await tools.dialogs.open(std::move(options));
}

QString PrinterConsoleController::targetLine() const
{
    if (m_target.bluetooth)
        return u"MAC: "_s + m_target.mac;
    return m_texts.target + m_target.address + u':' + QString::number(m_target.port);
}

QStringList PrinterConsoleController::presetLabels() const
{
    QStringList labels;
    for (const PR::PresetCommand &p : PR::presetCommands())
        labels.append(p.label);
    return labels;
}

void PrinterConsoleController::setCommand(const QString &command)
{
    // Writing the same text again sends no signal, which keeps a two-way binding in QML from
    // echoing.
    if (command == m_command)
        return;
    m_command = command;
    Q_EMIT commandChanged();
}

void PrinterConsoleController::choosePreset(int index)
{
    // An index outside the presets, such as -1 for no selection, leaves the command as it is.
    if (index >= 0 && index < PR::presetCommands().size())
        setCommand(PR::presetCommands().at(index).hex);
}

void PrinterConsoleController::clearRecords()
{
    // Clearing is possible during a send; the result is then added to the empty list when it
    // arrives.
    m_records.clear();
    Q_EMIT changed();
}

void PrinterConsoleController::addRecord(const QString &record)
{
    m_records.prepend(record);
    Q_EMIT changed();
}

void PrinterConsoleController::send()
{
    if (m_busy)
        return;
    // Text that does not parse leaves a format error in the records. Nothing is sent or logged,
    // and the console does not become busy.
    const std::optional<QByteArray> bytes = PR::parseHex(m_command);
    if (!bytes) {
        addRecord(m_texts.formatError);
        return;
    }
    // The flag is set before the coroutine starts, so a second tap returns at once. The single
    // signal below covers both the flag and the new record.
    m_busy = true;
    m_records.prepend(u"→ 发送: "_s + PR::toHex(*bytes));
    Q_EMIT changed();
    // Logged before the send, so a command that fails is in the log too.
    m_log.info(u"[打印机] 指令调试 发送 打印机:"_s + m_target.name + u" 目标:"_s
               + (m_target.bluetooth ? m_target.mac : QString(m_target.address + u':' + QString::number(m_target.port)))
               + u" 指令:"_s + PR::toHex(*bytes) + u" 员工:"_s + m_target.staffCode);
    merrow::runDetached(runSend(*bytes), merrow::logErrors(u"[打印机] 指令调试"_s));
}

merrow::Task<void> PrinterConsoleController::runSend(QByteArray bytes)
{
    QPointer<PrinterConsoleController> self(this);
    // The console can be closed while the printer answers, so what is needed after the wait is
    // held in locals instead of being read through this object.
    merrow::UnifiedPrintConnector &connector = m_connector;
    const Target target = m_target;
    const Texts texts = m_texts;
    QString record;
    if (!target.bluetooth) {
        try {
            const QByteArray reply = co_await connector.sendRawCommand(bytes, target.address, target.port);
            record = reply.isEmpty() ? texts.recvNone : texts.recvPrefix + PR::toHex(reply);
        } catch (const std::exception &e) {
            const QString error = QString::fromUtf8(e.what());
            // The kind of failure is recognised by words in the error text, and case matters:
            // "Connection refused" counts as offline, other wording gets the general prefix. Both
            // records keep the error itself.
            const bool offline = error.contains(u"SocketException"_s) || error.contains(u"Connection timed out"_s)
                || error.contains(u"Connection refused"_s);
            record = offline ? QString(texts.offline + u": "_s + error) : QString(texts.sendFailed + error);
        }
    } else {
        try {
            Json line = Json::object();
            line["type"] = "raw";
            Json data = Json::array();
            // The cast to quint8 keeps high bytes positive where char is signed: 0xFF becomes 255,
            // not -1. The bytes 1B 40 become [27, 64].
            for (const char b : bytes)
                data.push_back(int(quint8(b)));
            line["data"] = std::move(data);
            const merrow::EscPosTicket ticket =
                merrow::EscPosTicketBuilder::build(Json::array({line}), merrow::TicketPrintMode::command);
            // An empty ticket is recorded as a build failure and the printer is not contacted.
            if (ticket.bytes.isEmpty()) {
                record = texts.buildFailed;
            } else {
                // BLE printers take this path too: the console always connects as classic Bluetooth.
                const bool sent = co_await connector.printTicket(u"bluetooth"_s, ticket, {}, std::nullopt, target.mac);
                record = sent ? texts.sentBle : texts.failedBle;
            }
        } catch (const std::exception &e) {
            const QString error = QString::fromUtf8(e.what());
            const bool offline = error.contains(u"Bluetooth"_s) || error.contains(u"disconnect"_s)
                || error.contains(u"timeout"_s) || error.contains(u"not found"_s);
            record = offline ? QString(texts.offlineBle + u": "_s + error) : QString(texts.sendFailed + error);
        }
    }
    if (!self)
        co_return;
    // The flag and the record change together under one signal, so the page does not show an idle
    // console without its result.
    m_busy = false;
    m_records.prepend(record);
    Q_EMIT changed();
}

} // namespace kds
