#pragma once

#include "core/app_export.h"
#include "engine/printing/print_template_renderer.h"
#include "engine/state/kds_print_type.h"
#include "records/kds_models.h"
#include "records/printer.h"
#include "records/sales_detail.h"

#include <QList>
#include <QString>

namespace merrow {
class Clock;
}

namespace kds {

struct KdsConfig;
struct KdsState;
class AppLogger;

// What goes on the paper for one print: the template and its paper width, the data the fields show,
// the line maps the printer sender turns into bytes, the detail lines kept with the job, the copies.
// Pure functions over the configuration and display state of the moment (the logger only writes).
namespace KdsTicketContent {

// A printer of the cashier PC as this display prints on it: its link, copies, paper and beep, in command
// mode, with no copy or template configuration, enabled.
KDS_APP_EXPORT Printer storePrinterOf(const StorePrinter &printer);

// A member of a print-data map as text ("" when absent or null; numbers in their JSON form).
KDS_APP_EXPORT QString mapText(const Json &map, const char *key);

// The first line's order number, "" when there is none.
KDS_APP_EXPORT QString firstSalesNo(const QList<SalesDetail> &lines);
// The first line's channel, else the first state line's channel, else "Vazzik智能餐厅".
KDS_APP_EXPORT QString channelOf(const QList<SalesDetail> &lines, const KdsState &state);

// The template named by the printer's templateConfig for the purpose when that purpose has it, else the
// purpose's first, else the built-in default named by the doc type.
KDS_APP_EXPORT PrintTemplate resolveTemplate(const PrintTemplateMap &templates, KdsPrintType purpose,
                                             const Printer &printer, AppLogger *log = nullptr);
// The template at the printer's paper width (80 when it has none).
KDS_APP_EXPORT PrintTemplate applyPrinterPaperWidth(PrintTemplate tpl, const Printer &printer);

// Whether the kitchen prints fill the field of that key (the values they leave "" take their line off the
// paper): false for the person count and the payment figures, which a kitchen ticket does not know.
KDS_APP_EXPORT bool fillsField(const QString &key);
// A dish line reprinted: the quantity of the ticket is what the line stands for, its served quantity once
// it was sent out (the history's lines), else what the last write carried or is in making, else what is
// still ordered. The write fields a served line keeps (currCrossoutNum, productionNum) are those of its
// last write, often 0, which printed "x0" and totals of 0.00.
KDS_APP_EXPORT SalesDetail reprintedLine(SalesDetail line);

KDS_APP_EXPORT PrintDataContext buildDataContext(const KdsConfig &config, const QList<SalesDetail> &lines,
                                                 const KdsState &state, KdsPrintType purpose, const QString &title,
                                                 const merrow::Clock &clock, AppLogger *log = nullptr);
// The line's add-ons: its own list, else the state's lines related to it as add-ons ("A").
KDS_APP_EXPORT QList<SalesDetail> resolveAddList(const SalesDetail &line, const QList<Shared<SalesDetail>> &all);
KDS_APP_EXPORT QString channelLabel(const std::optional<QString> &code);
KDS_APP_EXPORT QString statusName(const std::optional<QString> &status);

// The printer's copies for the purpose when it configures them, else the purpose's setting; at least 1.
KDS_APP_EXPORT int printCopies(const KdsConfig &config, KdsPrintType purpose, const Printer &printer,
                               AppLogger *log = nullptr);

// One line map per rendered line, then feed (paperFeed > 0), cut and beep (when asked).
KDS_APP_EXPORT Json lineMaps(const RenderedPrint &rendered, const Printer &printer);
// The text and image maps as stored with a job: images as references into the template.
KDS_APP_EXPORT QStringList detailLines(const Json &lineMaps, const QString &templateId);

} // namespace KdsTicketContent

} // namespace kds
