#pragma once

#include "core/app_export.h"
#include "core/log/app_logger.h"
#include "core/router/screen_tools.h"
#include "engine/printing/local_printers.h"
#include "engine/printing/printer_self_check.h"
#include "features/printers/printer_test_print.h"
#include "records/kds_models.h"
#include "records/printer.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace merrow {
class Clock;
class UnifiedPrintConnector;
} // namespace merrow

namespace kds {

class AppLogQueue;
class KdsConfigNotifier;
class KdsStateNotifier;
class PrinterBluetoothStatusNotifier;
class PrinterStatusNotifier;

// What the printer pages use of the application, in one place.
struct PrinterSession
{
    ScreenTools tools;
    KdsConfigNotifier &config;
    KdsStateNotifier &state;
    LocalPrinters &printers; // read and written only through here
    KdsTicketPrinting &printing;
    PrinterSelfCheck &selfCheck;
    PrinterStatusNotifier &networkStatus;
    PrinterBluetoothStatusNotifier &bluetoothStatus;
    merrow::UnifiedPrintConnector &connector;
    AppLogQueue &logQueue;
    merrow::Clock &clock;
};

// The printer management page: the add card, the two production-printing switches, the display's own
// printers and the cashier's store printers as cards with live status (the two status pollers run while the
// page is shown) and self-check chips, and each local printer's enable, test print, edit, raw console and
// delete; a store printer can only be test printed. Every change goes through the local printers, which reload
// them into the display state, so the print engine uses them at once.
class KDS_APP_EXPORT PrinterDeviceController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString printJobsText READ printJobsText NOTIFY textsChanged)
    Q_PROPERTY(QString addPrinterText READ addPrinterText NOTIFY textsChanged)
    Q_PROPERTY(QString addHintText READ addHintText NOTIFY textsChanged)
    Q_PROPERTY(QString printConfigText READ printConfigText NOTIFY textsChanged)
    Q_PROPERTY(QString receiptTitle READ receiptTitle NOTIFY textsChanged)
    Q_PROPERTY(QString receiptDesc READ receiptDesc NOTIFY textsChanged)
    Q_PROPERTY(QString labelTitle READ labelTitle NOTIFY textsChanged)
    Q_PROPERTY(QString labelDesc READ labelDesc NOTIFY textsChanged)
    Q_PROPERTY(QString templateTitle READ templateTitle NOTIFY textsChanged)
    Q_PROPERTY(QString templateDesc READ templateDesc NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString localEmptyText READ localEmptyText NOTIFY textsChanged)
    Q_PROPERTY(QString serverEmptyText READ serverEmptyText NOTIFY textsChanged)
    Q_PROPERTY(QString testPrintText READ testPrintText NOTIFY textsChanged)
    Q_PROPERTY(QString editText READ editText NOTIFY textsChanged)
    Q_PROPERTY(QString consoleText READ consoleText NOTIFY textsChanged)
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool dyCpd READ dyCpd NOTIFY changed)
    Q_PROPERTY(bool dyCpdL READ dyCpdL NOTIFY changed)
    Q_PROPERTY(bool showEmptyHint READ showEmptyHint NOTIFY changed)
    Q_PROPERTY(QString localHeader READ localHeader NOTIFY changed)
    Q_PROPERTY(QString serverHeader READ serverHeader NOTIFY changed)
    // One map per card: name, badges, link logo, address line, chips, purposes, buttons (see cardOf).
    Q_PROPERTY(QVariantList localPrinters READ localPrinters NOTIFY changed)
    Q_PROPERTY(QVariantList serverPrinters READ serverPrinters NOTIFY changed)

public:
    explicit PrinterDeviceController(PrinterSession session, QObject *parent = nullptr);
    ~PrinterDeviceController() override;

    // Loads the printers and starts both status pollers (they run while the page is on top).
    void start();

    QString title() const;
    QString printJobsText() const;
    QString addPrinterText() const;
    QString addHintText() const;
    QString printConfigText() const;
    QString receiptTitle() const;
    QString receiptDesc() const;
    QString labelTitle() const;
    QString labelDesc() const;
    QString templateTitle() const;
    QString templateDesc() const;
    QString emptyText() const;
    QString localEmptyText() const;
    QString serverEmptyText() const;
    QString testPrintText() const;
    QString editText() const;
    QString consoleText() const;
    QString deleteText() const;
    bool loading() const { return m_loading; }
    bool dark() const;
    bool dyCpd() const;
    bool dyCpdL() const;
    bool showEmptyHint() const { return m_local.isEmpty() && m_server.isEmpty(); }
    QString localHeader() const;
    QString serverHeader() const;
    QVariantList localPrinters() const;
    QVariantList serverPrinters() const;

    const QList<Printer> &local() const { return m_local; }
    const QList<StorePrinter> &server() const { return m_server; }
    const PrinterSelfCheckResults &selfCheckResults() const { return m_selfCheck; }

    Q_INVOKABLE void addPrinter();
    Q_INVOKABLE void editPrinter(int index);
    Q_INVOKABLE void toggleEnabled(int index);
    Q_INVOKABLE void deletePrinter(int index);
    Q_INVOKABLE void openConsole(int index);
    Q_INVOKABLE void testPrintLocal(int index);
    Q_INVOKABLE void testPrintServer(int index);
    Q_INVOKABLE void setDyCpd(bool on);
    Q_INVOKABLE void setDyCpdL(bool on);
    Q_INVOKABLE void openTemplates();
    Q_INVOKABLE void openPrintJobs();

    [[nodiscard]] merrow::Task<void> loadPrinters();

Q_SIGNALS:
    void changed();
    void textsChanged();

private:
    // The printers as the last reload left them, the store printers as the display state holds them; the
    // self-check runs over the local ones.
    void showPrinters(QList<Printer> printers);
    // After a write: the printers as reloaded, or the failure in red with failedText; whether it was written.
    bool showWritten(const LocalPrinterWrite &written, MessageKey<1> failedText);
    merrow::Task<void> runSelfCheck(QList<Printer> printers);
    merrow::Task<void> runToggle(Printer printer);
    merrow::Task<void> runDelete(Printer printer);
    merrow::Task<void> runOpenConsole(Printer printer);
    merrow::Task<void> runTestPrint(Printer printer, QStringList purposes, bool local,
                                    std::optional<Printer> driverCheck, QString name);
    merrow::Task<void> runSwitch(bool receipt, bool on);
    void pushEdit(const QVariant &extra);
    void setPolling(bool on);
    void showNotice(const QString &text, bool error, int durationMs = 2000);
    QVariantMap cardOf(const Printer &printer) const;
    QVariantMap cardOf(const StorePrinter &printer) const;
    QString text(TextKey key) const;

    PrinterSession m_s;
    AppLogger m_log;
    QList<Printer> m_local;
    QList<StorePrinter> m_server;
    PrinterSelfCheckResults m_selfCheck;
    bool m_loading = true;
    // The edit page was opened from here: reload when this page is on top again.
    bool m_awaitingEdit = false;
    // This page started the status pollers and has not stopped them yet.
    bool m_polling = false;
    // One test print at a time; its card ("L"/"S" and the printer's name) shows it busy.
    ScreenAction *m_testPrint;
    QString m_testing;
};

} // namespace kds
