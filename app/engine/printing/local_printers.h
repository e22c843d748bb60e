#pragma once

#include "core/app_export.h"
#include "engine/state/kds_engine_ports.h"
#include "merrow/core/task.h"
#include "records/printer.h"

#include <QList>
#include <QString>
#include <optional>

namespace merrow {
class Clock;
}

namespace kds {

class KdsConfigNotifier;
class KdsDatabase;
class KdsStateNotifier;

// What a write of a local printer came to.
struct LocalPrinterWrite
{
    enum class Outcome {
        written,
        noId, // a new printer's id cannot be made: the store's code, the mode or the device id is missing
        failed,
    };
    Outcome outcome = Outcome::failed;
    QString id; // the printer's id, made for a new printer
    QString error; // failed: why, in the printing engine's words or the database's

    bool ok() const { return outcome == Outcome::written; }
};

// The printers this display drives itself: the one way they are read into the display state and written. A
// reload reads the printers table and gives every printer without a paper width the width of the template
// it prints with (stored back in its row), so a printer saved to follow its template prints at that width
// from its first ticket; every write reloads, so the next ticket uses what was written. The order engine's
// load after a login and the printer pages use it.
class KDS_APP_EXPORT LocalPrinters
{
public:
    struct Deps
    {
        KdsDatabase &database;
        KdsStateNotifier &state;
        KdsConfigNotifier &config; // the mode and device id of a new printer's id
        KdsTicketPrinting &printing; // the templates that fill in a paper width
        merrow::Clock &clock;
    };

    // Said when an update finds no row with the printer's id (it was deleted meanwhile).
    static inline const QString kGone = QStringLiteral("打印机不存在（可能已被删除）");

    explicit LocalPrinters(Deps deps);

    // The printers table with the paper widths filled in, made the display state's local printers; the
    // list as published. Throws when the table cannot be read: the display state keeps its list.
    [[nodiscard]] merrow::Task<QList<Printer>> reload();
    // Whether another printer (not the one with exceptId) has the name, ignoring case. A table that cannot be
    // read is logged and counts as no.
    [[nodiscard]] merrow::Task<bool> nameTaken(QString name, std::optional<QString> exceptId);
    // Writes the printer: one without an id is new, gets an id (store code, mode code, device id, "@", time and
    // a random number) and is inserted; one with an id updates its row, and an update that changes no row
    // fails with kGone. Then reloads; a reload that fails is logged and leaves the write written.
    [[nodiscard]] merrow::Task<LocalPrinterWrite> save(Printer printer);
    // Deletes the printer's row, then reloads as save does.
    [[nodiscard]] merrow::Task<LocalPrinterWrite> remove(QString id);

    // The paper width of the template a printer without one prints with: its label, kitchen, then production
    // template (templateConfig), else its older single template id; none when no template matches.
    static std::optional<qint64> resolveLegacyPaperWidth(const Printer &printer, const KdsTemplateCatalog &templates);

private:
    [[nodiscard]] merrow::Task<void> fillPaperWidths(QList<Printer> &printers);
    // Awaits the write: one that throws, or that should change a row and changes none, fails; otherwise the
    // printers reload.
    [[nodiscard]] merrow::Task<LocalPrinterWrite> finishWrite(LocalPrinterWrite result, merrow::Task<qint64> writing,
                                                              bool changesARow);
    [[nodiscard]] merrow::Task<void> reloadAfterWrite();
    // A new printer's id, none when a part of it is missing (logged).
    std::optional<QString> newPrinterId(const QString &name) const;

    Deps m;
};

} // namespace kds
