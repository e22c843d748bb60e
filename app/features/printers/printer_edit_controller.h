#pragma once

#include "core/app_export.h"
#include "core/log/app_logger.h"
#include "core/ui/form_model.h"
#include "features/printers/printer_device_controller.h"
#include "link/kds_ws_message.h"
#include "merrow/device/peripheral_models.h"
#include "records/field_form.h"
#include "records/printer_link_type.h"

#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <optional>

namespace merrow {
class PeripheralScannerHub;
}

namespace kds {

class CashierCommands;

// The pick dialog of a search: one row per device found (icon, title, subtitle); a tap answers that row.
class KDS_APP_EXPORT PrinterPickController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the printer edit page")
    // [{title, subtitle, icon, iconColour}]
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)

public:
    explicit PrinterPickController(QVariantList rows, QObject *parent = nullptr)
        : DialogContentController(parent)
        , m_rows(std::move(rows))
    { }
    QVariantList rows() const { return m_rows; }
    std::optional<int> picked() const { return m_picked; }
    Q_INVOKABLE void pick(int index)
    {
        m_picked = index;
        Q_EMIT closeRequested(1);
    }

private:
    QVariantList m_rows;
    std::optional<int> m_picked;
};

// The form of one local printer, added (none given) or edited (its record). The page edits one Printer: its
// fields as form rows read and written through RecordForm<Printer> (name, link fields, print mode, paper feed,
// beep, enabled), the page's own choices through named setters (paper width, purposes with their copies, link
// type, template per purpose), the searches that fill the link fields. The test print and the save both take
// that printer with the link fields of its link type only (draft); the save hands it to the local printers
// (which make a new printer's id, write the row and reload the display state's printers, so the next ticket
// uses them) and closes the page. Field checks run only on save.
class KDS_APP_EXPORT PrinterEditController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(kds::FormModel *infoForm READ infoForm CONSTANT)
    Q_PROPERTY(kds::FormModel *linkForm READ linkForm CONSTANT)
    Q_PROPERTY(kds::FormModel *optionsForm READ optionsForm CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveText READ saveText CONSTANT)
    Q_PROPERTY(QString infoSection READ infoSection CONSTANT)
    Q_PROPERTY(QString paperSection READ paperSection CONSTANT)
    Q_PROPERTY(QString purposeSection READ purposeSection CONSTANT)
    Q_PROPERTY(QString linkSection READ linkSection CONSTANT)
    Q_PROPERTY(QString templateSection READ templateSection CONSTANT)
    Q_PROPERTY(QString manageTemplatesText READ manageTemplatesText CONSTANT)
    Q_PROPERTY(QString testPrintText READ testPrintText CONSTANT)
    // [{label, selected}]: 58, 76, 80 mm, and "follow template" while no width is chosen.
    Q_PROPERTY(QVariantList paperOptions READ paperOptions NOTIFY changed)
    // [{purpose, label, selected, colour, copiesText, canDecrease}]
    Q_PROPERTY(QVariantList purposes READ purposes NOTIFY changed)
    // [{code, label, icon, selected}]
    Q_PROPERTY(QVariantList linkTypes READ linkTypes NOTIFY changed)
    // The search button under the link fields: its text, empty when the link type has none.
    Q_PROPERTY(QString scanText READ scanText NOTIFY changed)
    // [{purpose, caption, emptyText, names, index}] one per selected purpose that has templates to choose.
    Q_PROPERTY(QVariantList templateSelectors READ templateSelectors NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)

public:
    // The edited printer, none to add one.
    PrinterEditController(PrinterSession session, merrow::PeripheralScannerHub &scanner, CashierCommands &cashier,
                          std::optional<Printer> printer, QObject *parent = nullptr);

    FormModel *infoForm() { return &m_infoForm; }
    FormModel *linkForm() { return &m_linkForm; }
    FormModel *optionsForm() { return &m_optionsForm; }
    QString title() const;
    QString saveText() const;
    QString infoSection() const;
    QString paperSection() const;
    QString purposeSection() const;
    QString linkSection() const;
    QString templateSection() const;
    QString manageTemplatesText() const;
    QString testPrintText() const;
    QVariantList paperOptions() const;
    QVariantList purposes() const;
    QVariantList linkTypes() const;
    QString scanText() const;
    QVariantList templateSelectors() const;
    bool saving() const { return m_save->busy(); }
    bool testing() const { return m_test->busy(); }

    // The values as they stand, for tests.
    bool isEdit() const { return m_edit; }
    QString linkType() const { return toCode(link()); }
    const QStringList &printerTypes() const { return m_printer.printerTypes; }
    std::optional<qint64> paperWidth() const { return m_printer.paperWidth; }
    // What the field's box shows, as typed.
    QString fieldText(const QString &key) const;
    // The edited printer with the link fields of its link type only: what a test print prints on and, with
    // its operator and times, what a save writes (record; a new printer is given its id by the save).
    Printer draft() const;
    Printer record(const QString &operatorCode) const;

    Q_INVOKABLE void choosePaper(int index);
    Q_INVOKABLE void togglePurpose(const QString &purpose);
    Q_INVOKABLE void stepCopies(const QString &purpose, int delta);
    Q_INVOKABLE void chooseLinkType(const QString &code);
    Q_INVOKABLE void chooseTemplate(const QString &purpose, int index);
    Q_INVOKABLE void manageTemplates();
    Q_INVOKABLE void scan();
    Q_INVOKABLE void testPrint();
    Q_INVOKABLE void save();

    [[nodiscard]] merrow::Task<void> runSave();
    [[nodiscard]] merrow::Task<void> runTestPrint();
    [[nodiscard]] merrow::Task<void> runScanDrivers();
    [[nodiscard]] merrow::Task<void> runScanBluetooth();
    [[nodiscard]] merrow::Task<void> runScanBle();

Q_SIGNALS:
    void changed();

private:
    PrinterLinkType link() const;
    FormRow fieldRow(const QString &key) const;
    qint64 copiesOf(const QString &purpose) const;
    QString templateOf(const QString &purpose) const;
    void onEdited(const QString &key, const QVariant &value);
    void refreshForms(bool reset);
    QList<FormRow> infoRows() const;
    QList<FormRow> linkRows() const;
    QList<FormRow> optionRows() const;
    bool validate();
    // Runs work under the modal progress dialog with its cancel button: its value, or none when cancelled.
    template <typename T> merrow::Task<std::optional<T>> withProgress(QString message, merrow::Task<T> work);
    merrow::Task<std::optional<int>> pick(QString title, QVariantList rows);
    void notice(const QString &text, bool error);
    QString text(TextKey key) const;

    PrinterSession m_s;
    merrow::PeripheralScannerHub &m_scanner;
    CashierCommands &m_cashier;
    AppLogger m_log;
    bool m_edit = false;
    // The printer as edited: every field the page shows, those of other link types included.
    Printer m_printer;
    const RecordForm<Printer> m_fields{Printer::fields()};
    // "Follow template" is offered while the printer has no paper width of its own, until one is chosen.
    bool m_followOffered = false;
    FormModel m_infoForm;
    FormModel m_linkForm;
    FormModel m_optionsForm;
    ScreenAction *m_save;
    ScreenAction *m_test;
};

} // namespace kds
