#pragma once

#include "core/app_export.h"
#include "records/item_trace.h"
#include "records/kds_config.h"
#include "records/printer.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace kds {

// One timeline of the item trace: a dish line's events, or a whole order's, oldest first (never empty),
// with the anomalies found on them. The first event gives its item, order and table facts.
struct KDS_APP_EXPORT ItemTraceGroup
{
    QString key; // the grouping key: "salesNo|itemId" by dish line, the order number by order
    bool byOrder = false;
    QList<ItemTraceLog> events;
    QStringList anomalies;

    QString title() const;
    // Empty when the first event has nothing to tell.
    QString subtitle() const;
};

// What the anomaly rules read besides the rows: whether serving prints here, and the time of the redraw.
struct ItemTraceRuleInputs
{
    bool canPrintCrossout = false;
    qint64 nowMs = 0;
};

// The logic of the item trace screen with no drawing: grouping and order of the timelines, the four
// anomaly rules, the text of every line and the plain-text export. Everything is recomputed from the rows of
// the current search, so the waiting anomaly follows the clock on every redraw.
class KDS_APP_EXPORT ItemTraceTimelines
{
public:
    // Rows in the order of the search; timelines with more anomalies first, then the newer last event.
    static QList<ItemTraceGroup> groups(const QList<ItemTraceLog> &rows, bool byOrder, const ItemTraceRuleInputs &in);
    // The anomaly texts of one timeline's sorted events, in rule order.
    static QStringList analyze(const QList<ItemTraceLog> &events, const ItemTraceRuleInputs &in);
    // Whether a serve prints on this device: serve printing on and an enabled local printer of the purpose
    // serving prints to ("label" in the making modes, else "production").
    static bool canPrintCrossout(const KdsConfig &config, const QList<Printer> &localPrinters);

    static QString detailOf(const ItemTraceLog &row);
    static QString detailBase(const ItemTraceLog &row);
    static QString modeText(const ItemTraceLog &row);
    static QString linkTypeText(const QString &linkType);
    static QString qtyText(double qty);
    // The time column: "HH:mm:ss" out of a stored "yyyy-MM-dd HH:mm:ss", a shorter text as it is, "-" for none.
    static QString timeColumn(const std::optional<QString> &traceTimeText);
    // The badge colour of an event code, so that kinds of event can be told apart at a glance.
    static QColor eventColor(const QString &eventType);

    static QString plainLine(const ItemTraceLog &row, bool byOrder);
    static QString formatGroup(const ItemTraceGroup &group);
    static QString formatAll(const QList<ItemTraceGroup> &groups, const QString &rangeLabel);
};

} // namespace kds
