#pragma once

#include "core/app_export.h"
#include "core/log/app_logger.h"
#include "core/router/screen_tools.h"
#include "core/ui/dialog_service.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace merrow {
class UnifiedPrintConnector;
}

namespace kds {

class AppLogQueue;

// The raw command console of one local printer: a hexadecimal command (typed or filled from a preset) sent
// as it is to a network printer, whose first reply is shown as bytes, or wrapped in a one-line ticket for a
// Bluetooth or BLE printer, which answers nothing. Records are newest first. Every command sent is logged
// with the printer, the bytes and the staff member who unlocked the console.
class KDS_APP_EXPORT PrinterConsoleController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the printer management page")
    Q_PROPERTY(bool bluetooth READ bluetooth CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString targetLine READ targetLine CONSTANT)
    Q_PROPERTY(QString presetHint READ presetHint CONSTANT)
    Q_PROPERTY(QStringList presetLabels READ presetLabels CONSTANT)
    Q_PROPERTY(QString commandLabel READ commandLabel CONSTANT)
    Q_PROPERTY(QString sendText READ sendText NOTIFY changed)
    Q_PROPERTY(QString clearText READ clearText CONSTANT)
    Q_PROPERTY(QString responseHeading READ responseHeading CONSTANT)
    Q_PROPERTY(QString command READ command WRITE setCommand NOTIFY commandChanged)
    Q_PROPERTY(QStringList records READ records NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    struct Target
    {
        bool bluetooth = false;
        QString address;
        int port = 9100;
        QString mac;
        QString name;
        QString staffCode; // who unlocked the console, for the log
    };

    PrinterConsoleController(Target target, const KdsTexts &texts, merrow::UnifiedPrintConnector &connector,
                             AppLogQueue &logQueue, QObject *parent = nullptr);

    // Opens the console over the page and completes when it is closed.
    [[nodiscard]] static merrow::Task<void> open(ScreenTools tools, merrow::UnifiedPrintConnector &connector,
                                                 AppLogQueue &logQueue, Target target);

    bool bluetooth() const { return m_target.bluetooth; }
    QString title() const { return m_title; }
    QString targetLine() const;
    QString presetHint() const { return m_texts.presetHint; }
    QStringList presetLabels() const;
    QString commandLabel() const { return m_texts.commandLabel; }
    QString sendText() const { return m_busy ? m_texts.sending : m_texts.send; }
    QString clearText() const { return m_texts.clear; }
    QString responseHeading() const { return m_texts.heading; }
    QString command() const { return m_command; }
    void setCommand(const QString &command);
    QStringList records() const { return m_records; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void choosePreset(int index);
    Q_INVOKABLE void send();
    Q_INVOKABLE void clearRecords();

Q_SIGNALS:
    void changed();
    void commandChanged();

private:
    merrow::Task<void> runSend(QByteArray bytes);
    void addRecord(const QString &record);

    // The texts, read once when the console opens.
    struct Texts
    {
        QString target, presetHint, commandLabel, send, sending, clear, heading, formatError, recvPrefix, recvNone,
            offline, sendFailed, sentBle, failedBle, buildFailed, offlineBle;
    };

    Target m_target;
    Texts m_texts;
    QString m_title;
    merrow::UnifiedPrintConnector &m_connector;
    AppLogger m_log;
    QString m_command;
    QStringList m_records;
    bool m_busy = false;
};

} // namespace kds
