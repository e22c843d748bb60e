/*
 * Turns the trace rows of a search into timelines and into the Chinese text shown or exported for
 * them. groups() is the entry point: it splits the rows by key, sorts each timeline by time, runs
 * analyze() on the sorted events and then orders the timelines. The line texts are layered, with
 * detailBase() wording an event, detailOf() marking synced rows and plainLine() adding the event
 * label for the export. No state is kept between calls; the time and the printing condition come
 * in through ItemTraceRuleInputs.
 */
#include "features/item_trace/item_trace_timelines.h"

#include "core/theme/row_palette.h"
#include "merrow/utils/format_quantity.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The text, or "-" when there is none.
QString traceOrDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : u"-"_s;
}

// A missing text and an empty one count the same here, so a true result also means the optional
// can be dereferenced.
bool traceHas(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// A row done here; "sync" rows were deduced from a push, done on another terminal.
bool traceIsLocal(const ItemTraceLog &row)
{
    return row.result != u"sync"_s;
}

bool traceIsMakeOrServe(const ItemTraceLog &row)
{
    return row.eventType == u"make"_s || row.eventType == u"crossout"_s;
}

bool traceIsPrint(const ItemTraceLog &row)
{
    return traceIsLocal(row) && (row.eventType == u"print"_s || row.eventType == u"reprint"_s);
}

// By dish line the item id is preferred and the name is only the fallback: order S1 with id 42
// gives "S1|42", and without an id the dish name takes its place. Missing parts become "-", so
// rows that lack an order number share one order key.
QString traceKeyOf(const ItemTraceLog &row, bool byOrder)
{
    const QString order = traceOrDash(row.salesNo);
    if (byOrder)
        return order;
    const QString line = traceHas(row.itemId) ? *row.itemId : traceOrDash(row.itemName);
    return order + u'|' + line;
}

// The quantity part of a line, empty unless the row's quantity is above 0.
QString traceQtyPart(const ItemTraceLog &row)
{
    // Callers test the result for emptiness to leave out the whole "x" part, so zero, negative and
    // missing quantities all print nothing.
    return row.qty && *row.qty > 0 ? ItemTraceTimelines::qtyText(*row.qty) : QString();
}

} // namespace

// Reads the first event without a check, so the group must hold at least one; groups() ensures
// this by appending a row right after creating its group.
QString ItemTraceGroup::title() const
{
    const ItemTraceLog &first = events.first();
    return byOrder ? u"订单 "_s + traceOrDash(first.salesNo) : traceOrDash(first.itemName);
}

QString ItemTraceGroup::subtitle() const
{
    const ItemTraceLog &first = events.first();
    QString out;
    if (byOrder) {
        if (traceHas(first.tableName)) {
            out += *first.tableName;
            if (traceHas(first.tableCode))
                out += u"（"_s + *first.tableCode + u"）"_s;
        }
        // Counts distinct item ids over the whole order, not events: three rows with ids 42, 42
        // and 43 give 2. Rows without an id are not counted, and the part is left out when no row
        // has one.
        QSet<QString> items;
        for (const ItemTraceLog &e : events)
            if (e.itemId)
                items.insert(*e.itemId);
        if (!items.isEmpty())
            out += (out.isEmpty() ? QString() : u" · "_s) + QString::number(items.size()) + u" 个商品"_s;
        return out;
    }
    const bool code = traceHas(first.itemCode);
    if (code)
        out += u"（"_s + *first.itemCode + u"）"_s;
    // The order part is present even without a number (then "-"), so only the separator before it
    // depends on the item code.
    out += (code ? u" · "_s : QString()) + u"订单 "_s + traceOrDash(first.salesNo);
    if (traceHas(first.tableName))
        out += u" · "_s + *first.tableName;
    if (traceHas(first.tableCode))
        out += u"（"_s + *first.tableCode + u"）"_s;
    return out;
}

// Groups in one pass, then sorts twice. The events must be sorted before analyze() runs, because
// it takes the last print and the first push by position, and before the timelines are ordered,
// because that reads events.last() as the newest event.
QList<ItemTraceGroup> ItemTraceTimelines::groups(const QList<ItemTraceLog> &rows, bool byOrder,
                                                 const ItemTraceRuleInputs &in)
{
    QList<ItemTraceGroup> out;
    QHash<QString, qsizetype> indexOf;
    for (const ItemTraceLog &row : rows) {
        const QString key = traceKeyOf(row, byOrder);
        auto it = indexOf.constFind(key);
        if (it == indexOf.cend()) {
            // The hash stores a position in the list, not a pointer, because appending may move
            // the groups in memory. The size is taken before the append, so it is the index the
            // new group is about to get.
            it = indexOf.insert(key, out.size());
            out.append(ItemTraceGroup{key, byOrder, {}, {}});
        }
        out[*it].events.append(row);
    }
    for (ItemTraceGroup &g : out) {
        std::stable_sort(g.events.begin(), g.events.end(), [](const ItemTraceLog &a, const ItemTraceLog &b) {
            if (a.traceTime != b.traceTime)
                return a.traceTime < b.traceTime;
            // Rows with the same time fall back to their id, and a missing id counts as 0, so it
            // comes before positive ids. Rows equal in both keep the order of the search.
            return a.id.value_or(0) < b.id.value_or(0);
        });
        g.anomalies = analyze(g.events, in);
    }
    // Equal timelines keep the order of their first rows, so a redraw does not shuffle them.
    std::stable_sort(out.begin(), out.end(), [](const ItemTraceGroup &a, const ItemTraceGroup &b) {
        if (a.anomalies.size() != b.anomalies.size())
            return a.anomalies.size() > b.anomalies.size();
        return a.events.last().traceTime > b.events.last().traceTime;
    });
    return out;
}

// Walks the events once to collect facts and then applies the rules in a fixed order, which is
// also the order of the texts. The pointers refer into the events list and are used only within
// this call.
QStringList ItemTraceTimelines::analyze(const QList<ItemTraceLog> &events, const ItemTraceRuleInputs &in)
{
    const ItemTraceLog *lastPrint = nullptr;
    const ItemTraceLog *firstPush = nullptr;
    bool localMakeOrServe = false;
    bool makeOrServe = false;
    bool resumed = false;
    for (const ItemTraceLog &e : events) {
        // Overwritten by each later print, so only the final attempt is judged: a failed print
        // followed by a successful reprint raises nothing.
        if (traceIsPrint(e))
            lastPrint = &e;
        if (!firstPush && e.eventType == u"push"_s)
            firstPush = &e;
        if (traceIsMakeOrServe(e)) {
            makeOrServe = true;
            // Two flags are kept because a make or serve synced from another terminal ends the
            // waiting, but does not call for a print on this device.
            localMakeOrServe = localMakeOrServe || traceIsLocal(e);
        }
        resumed = resumed || e.eventType == u"resume"_s;
    }
    QStringList out;
    if (lastPrint && lastPrint->result != u"success"_s)
        out.append(u"打印失败，未重试"_s);
    // Needs the absence of any local print row. A failed print therefore raises only the rule
    // above, not both.
    if (in.canPrintCrossout && localMakeOrServe && !lastPrint)
        out.append(u"出品后未打印"_s);
    if (!makeOrServe && firstPush) {
        // A push in the future (the clock was set back) waits for nothing.
        const qint64 elapsed = in.nowMs - firstPush->traceTime;
        // Integer division drops the started minute, so the text appears from 30 full minutes on:
        // 1,799,999 ms gives 29 and stays silent, 1,800,000 ms gives 30. The count starts at the
        // first push, so a repeated push does not restart it.
        const qint64 minutes = elapsed / 60000;
        if (elapsed >= 0 && minutes > 29)
            out.append(u"已等待 "_s + QString::number(minutes) + u" 分钟未出品"_s);
    }
    if (makeOrServe && resumed)
        out.append(u"出品后回退"_s);
    return out;
}

bool ItemTraceTimelines::canPrintCrossout(const KdsConfig &config, const QList<Printer> &localPrinters)
{
    // Either of the two switches is enough to go on to the printer check; with both off no printer
    // matters.
    if (!config.dyCpd && !config.dyCpdL)
        return false;
    const QString purpose = config.isStand || config.isProduction ? u"label"_s : u"production"_s;
    return std::any_of(localPrinters.cbegin(), localPrinters.cend(),
                       [&purpose](const Printer &p) { return p.isEnabled && p.printerTypes.contains(purpose); });
}

QString ItemTraceTimelines::detailOf(const ItemTraceLog &row)
{
    const QString base = detailBase(row);
    return row.result == u"sync"_s ? base + u"（其他终端同步）"_s : base;
}

// Each branch words one family of event codes, and a code that matches none is returned as it
// stands, so an unknown event still shows something. Optional parts bring their own separator, so
// a missing one leaves no stray dot.
QString ItemTraceTimelines::detailBase(const ItemTraceLog &row)
{
    const QString &type = row.eventType;
    const QString q = traceQtyPart(row);
    if (type == u"push"_s || type == u"state"_s) {
        QString out = type == u"push"_s ? u"推送至本机"_s : u"状态变更"_s;
        // When the stored detail decodes to nothing, the line keeps just its opening words.
        if (const std::optional<TraceQtyDetail> detail = TraceQtyDetail::decode(row.qtyDetail))
            out += u" · "_s + detail->displayText();
        if (type == u"push"_s && traceHas(row.outModel))
            out += u" · "_s + *row.outModel;
        return out;
    }
    if (type == u"make"_s || type == u"crossout"_s) {
        QStringList parts;
        if (!q.isEmpty())
            parts.append(u"x"_s + q);
        parts.append(u"成功"_s);
        const QString mode = modeText(row);
        if (!mode.isEmpty())
            parts.append(mode);
        return itemTraceEventLabelOf(type) + u' ' + parts.join(u" · "_s);
    }
    if (type == u"print"_s || type == u"reprint"_s) {
        // Anything other than "success" is worded as a failure, and only then is the stored error
        // added at the end.
        const bool ok = row.result == u"success"_s;
        QString out = ok ? u"打印成功"_s : u"打印失败"_s;
        const QString link = linkTypeText(row.printerLinkType.value_or(QString()));
        // The link type goes in brackets after a printer name, or stands alone when there is no
        // name.
        if (traceHas(row.printerName)) {
            out += u" · "_s + *row.printerName;
            if (!link.isEmpty())
                out += u"（"_s + link + u"）"_s;
        } else if (!link.isEmpty()) {
            out += u" · "_s + link;
        }
        if (!ok && traceHas(row.error))
            out += u" · "_s + *row.error;
        return out;
    }
    if (type == u"resume"_s) {
        QString out = u"回退"_s;
        if (!q.isEmpty())
            out += u" x"_s + q;
        const QString mode = modeText(row);
        if (!mode.isEmpty())
            out += u" · "_s + mode;
        return out;
    }
    if (type == u"retreat"_s)
        return q.isEmpty() ? u"退菜"_s : u"退菜 x"_s + q;
    return type;
}

// Joins up to three parts, the out model as stored and the translated display mode and stage. With
// "byTable" and "make" and no out model the result is "按桌 / 制作中". Codes missing from the tables
// look up as an empty string and are skipped.
QString ItemTraceTimelines::modeText(const ItemTraceLog &row)
{
    static const QHash<QString, QString> modes = {
        {u"byDish"_s, u"按菜"_s}, {u"byTable"_s, u"按桌"_s}, {u"byOrder"_s, u"按单"_s}};
    static const QHash<QString, QString> stages = {
        {u"queue"_s, u"排队中"_s}, {u"make"_s, u"制作中"_s}, {u"out"_s, u"出品"_s}};
    QStringList parts;
    if (traceHas(row.outModel))
        parts.append(*row.outModel);
    if (const QString m = modes.value(row.displayMode.value_or(QString())); !m.isEmpty())
        parts.append(m);
    if (const QString s = stages.value(row.stage.value_or(QString())); !s.isEmpty())
        parts.append(s);
    return parts.join(u" / "_s);
}

QString ItemTraceTimelines::linkTypeText(const QString &linkType)
{
    static const QHash<QString, QString> names = {{u"network"_s, u"网口"_s}, {u"bluetooth"_s, u"蓝牙"_s},
                                                  {u"ble"_s, u"BLE"_s},      {u"drive"_s, u"驱动"_s},
                                                  {u"usb"_s, u"USB"_s},      {u"cloud"_s, u"云打印"_s}};
    // An unknown or empty link type gives an empty string, which detailBase() takes as a sign to
    // leave the part out.
    return names.value(linkType);
}

QString ItemTraceTimelines::qtyText(double qty)
{
    return merrow::formatQuantity(qty);
}

QString ItemTraceTimelines::timeColumn(const std::optional<QString> &traceTimeText)
{
    if (!traceTimeText)
        return u"-"_s;
    // In "2024-01-02 03:04:05", 19 characters long, the date and the space fill positions 0 to 10,
    // so eight characters from 11 give "03:04:05". Requiring more than 18 characters guarantees
    // all eight exist.
    return traceTimeText->size() > 18 ? traceTimeText->mid(11, 8) : *traceTimeText;
}

QColor ItemTraceTimelines::eventColor(const QString &eventType)
{
    const std::optional<ItemTraceEventType> type = itemTraceEventFromCode(eventType);
    if (!type)
        return RowPalette::grey500();
    // With no default label a compiler can warn when a new event type has no colour here; the
    // return after the switch covers values outside the enum.
    switch (*type) {
    case ItemTraceEventType::push:
        return RowPalette::blueGrey();
    case ItemTraceEventType::make:
        return RowPalette::blue();
    case ItemTraceEventType::crossout:
        return RowPalette::green();
    case ItemTraceEventType::print:
    case ItemTraceEventType::reprint:
        return RowPalette::teal();
    case ItemTraceEventType::resume:
        return RowPalette::orange();
    case ItemTraceEventType::retreat:
        return RowPalette::red();
    case ItemTraceEventType::state:
        return RowPalette::purple();
    }
    return RowPalette::grey500();
}

// The dish name leads the line only by order, where one timeline mixes dishes; by dish line the
// title already shows it.
QString ItemTraceTimelines::plainLine(const ItemTraceLog &row, bool byOrder)
{
    const QString lead = byOrder ? traceOrDash(row.itemName) + u' ' : QString();
    return lead + u'[' + itemTraceEventLabelOf(row.eventType) + u"] "_s + detailOf(row);
}

// Writes the full stored time, unlike the shortened one on the cards, and puts the anomalies after
// the events.
QString ItemTraceTimelines::formatGroup(const ItemTraceGroup &group)
{
    QString out = group.title() + u"  "_s + group.subtitle() + u'\n';
    for (const ItemTraceLog &e : group.events)
        out += traceOrDash(e.traceTimeText) + u"  "_s + plainLine(e, group.byOrder) + u'\n';
    for (const QString &a : group.anomalies)
        out += u"⚠ "_s + a + u'\n';
    return out;
}

QString ItemTraceTimelines::formatAll(const QList<ItemTraceGroup> &groups, const QString &rangeLabel)
{
    QString out =
        u"【商品操作追溯】共 "_s + QString::number(groups.size()) + u" 组 · 时间范围："_s + rangeLabel + u'\n';
    const QString separator = QString(16, QChar(0x2500)) + u'\n';
    for (const ItemTraceGroup &g : groups)
        out += separator + formatGroup(g);
    return out;
}

} // namespace kds
