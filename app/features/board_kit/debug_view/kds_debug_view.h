#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"
#include "records/kds_config.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

class AppLogQueue;
class DialogService;
class KdsTexts;

// One labelled value of the debug view, already in its text form; nothing for an absent value.
struct KDS_APP_EXPORT KdsDebugField
{
    QString label;
    std::optional<QString> value;
    bool operator==(const KdsDebugField &) const = default;
};

// The text forms of the debug view: quantities as decimals ("2.0"), flags "true"/"false".
namespace debug_value {
KDS_APP_EXPORT std::optional<QString> of(const std::optional<QString> &text);
KDS_APP_EXPORT std::optional<QString> of(const QString &text);
KDS_APP_EXPORT std::optional<QString> of(double number);
KDS_APP_EXPORT std::optional<QString> of(const std::optional<double> &number);
KDS_APP_EXPORT std::optional<QString> of(qint64 number);
KDS_APP_EXPORT std::optional<QString> of(const std::optional<qint64> &number);
KDS_APP_EXPORT std::optional<QString> of(int number);
KDS_APP_EXPORT std::optional<QString> of(bool flag);
} // namespace debug_value

// One titled group of the debug view, its fields in insertion order.
struct KDS_APP_EXPORT KdsDebugSection
{
    QString title;
    QList<KdsDebugField> fields;

    // Adds a field at the end, or replaces the value of a label already present where it stands.
    template <typename T> KdsDebugSection &add(const QString &label, const T &value)
    {
        return put(label, debug_value::of(value));
    }
    KdsDebugSection &put(const QString &label, std::optional<QString> value);
    bool operator==(const KdsDebugSection &) const = default;
};

// What the debug view shows: a title (none when null) and its sections.
struct KDS_APP_EXPORT KdsDebugView
{
    QString title;
    QList<KdsDebugSection> sections;
};

// The debug view of the boards: the section builders that turn a record into labelled values, the log
// entry and the JSON text of a view, and show(), which logs a view and opens it as the "调试面板" sheet.
// The builders are pure; the object only carries what show() writes to and opens with.
class KDS_APP_EXPORT KdsDebugInspector
{
public:
    struct Deps
    {
        AppLogQueue &log;
        DialogService &dialogs;
        KdsTexts &texts;
        merrow::ErrorSink errors;
    };
    explicit KdsDebugInspector(Deps deps);

    // Logs the view into the application's log queue and opens the sheet; returns at once.
    void show(QList<KdsDebugSection> sections, const QString &title) const;

    // --- section builders ---
    // The board's context: display mode, the view's name ("按菜", "按单", "按桌", "Split面板"), stage flags.
    static QList<KdsDebugField> contextFields(const KdsConfig &config, int makeStatus, const QString &viewName);
    static QList<KdsDebugField> detailFields(const SalesDetail &line);
    static QList<KdsDebugField> detailDerived(const SalesDetail &line);
    // lines: the dish lines the order's card shows.
    static QList<KdsDebugField> saleshFields(const Salesh &order, const QList<KdsLine> &lines);
    static QList<KdsDebugField> tableFields(const SalesTable &table, const QList<KdsLine> &lines);
    // "外卖" for a delivery channel, else "打包" for a line that needs a meal box, else "堂食".
    static QString takeoutLabelOf(const SalesDetail &line);

    // --- the views the boards open (makeMode: the board works in two stages; stage: 0 queue, else making) ---
    // A dish card's long press (view "按菜").
    static KdsDebugView dishCardView(const SalesDetail &line, const KdsConfig &config, bool makeMode, int stage);
    // A dish row's name line in an order or table card or the split panel (its view name given).
    static KdsDebugView detailRowView(const SalesDetail &line, const KdsConfig &config, bool makeMode, int stage,
                                      const QString &viewName);
    // An order card's long press (view "按单").
    static KdsDebugView orderCardView(const Salesh &order, const QList<KdsLine> &lines, const KdsConfig &config,
                                      bool makeMode, int stage);
    // A table card's long press (view "按桌").
    static KdsDebugView tableCardView(const SalesTable &table, const QList<KdsLine> &lines, const KdsConfig &config,
                                      bool makeMode, int stage);
    void show(const KdsDebugView &view) const { show(view.sections, view.title); }

    // --- texts ---
    // The multi-line log entry: "[KDS-DEBUG] title", "  ── section ──", "    label = value".
    static QString logText(const QList<KdsDebugSection> &sections, const QString &title);
    // The clipboard's JSON text: the sections as objects keyed by their titles, every value a string or null.
    static QString jsonText(const QList<KdsDebugSection> &sections, const QString &title);
    // A JSON string literal of the text.
    static QString jsonString(const QString &text);

private:
    Deps m_deps;
};

} // namespace kds
