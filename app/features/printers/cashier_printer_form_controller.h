#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/ui/form_model.h"
#include "link/cashier_messages.h"

#include <QObject>
#include <QQmlEngine>
#include <optional>

namespace kds {

class CashierCommands;

// The forms that ask the cashier PC to add or change one of its printers: a Wi-Fi (network) printer or a
// Bluetooth one (with a scan request). They store nothing on this display. A save closes the page only when
// the cashier PC accepted it; a refusal shows its message and keeps the form.
class KDS_APP_EXPORT CashierPrinterFormController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(kds::FormModel *infoForm READ infoForm CONSTANT)
    Q_PROPERTY(kds::FormModel *detailForm READ detailForm CONSTANT)
    Q_PROPERTY(kds::FormModel *extraForm READ extraForm CONSTANT)
    Q_PROPERTY(bool bluetooth READ bluetooth CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString scanTitle READ scanTitle CONSTANT)
    Q_PROPERTY(QString scanText READ scanText CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    // printer: the cashier's printer being edited; nothing for a new one.
    CashierPrinterFormController(ScreenTools tools, CashierCommands &cashier, bool bluetooth,
                                 std::optional<CashierPrinter> printer, QObject *parent = nullptr);

    FormModel *infoForm() { return &m_infoForm; }
    FormModel *detailForm() { return &m_detailForm; }
    FormModel *extraForm() { return &m_extraForm; }
    bool bluetooth() const { return m_bluetooth; }
    QString title() const;
    QString scanTitle() const { return QStringLiteral("扫描附近蓝牙设备"); }
    QString scanText() const;
    bool busy() const { return m_busy; }
    QString fieldText(const QString &key) const { return m_texts.value(key); }
    // The printer a save sends: the fields as typed, trimmed, and the edited printer's id.
    CashierPrinter request() const;

    Q_INVOKABLE void save();
    Q_INVOKABLE void scan();

    [[nodiscard]] merrow::Task<void> runSave();
    [[nodiscard]] merrow::Task<void> runScan();

Q_SIGNALS:
    void changed();

private:
    bool validate();
    void setBusy(bool busy);

    ScreenTools m_tools;
    CashierCommands &m_cashier;
    bool m_bluetooth;
    std::optional<CashierPrinter> m_given;
    FormModel m_infoForm;
    FormModel m_detailForm;
    FormModel m_extraForm;
    QMap<QString, QString> m_texts;
    bool m_busy = false;
};

} // namespace kds
