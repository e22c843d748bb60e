/*
 * Builds the boards' debug views from order, table and dish records and writes them out as log and
 * JSON text. Every value first passes through a debug_value::of overload, which fixes its text
 * form, so the later steps handle only labels and optional strings. The four view functions
 * combine raw fields, context and a description of what a tap would do, adding derived quantities
 * for dishes. show() then logs the finished sections and hands them to the sheet's controller,
 * which calls back into jsonText when the user copies.
 */
#include "features/board_kit/debug_view/kds_debug_view.h"

#include "core/l10n/kds_texts.h"
#include "core/log/app_log_queue.h"
#include "core/ui/dialog_service.h"
#include "features/board_kit/debug_view/kds_debug_sheet_controller.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace kds {

namespace debug_value {

std::optional<QString> of(const std::optional<QString> &text)
{
    return text;
}

// A plain string counts as present even when it is null or empty, so it shows as blank text and
// not as null.
std::optional<QString> of(const QString &text)
{
    return text;
}

// A decimal number as the technicians read it elsewhere: integral values keep ".0".
std::optional<QString> of(double number)
{
    // NaN and the infinities must leave before the ".0" step, which would otherwise turn them into
    // texts such as "nan.0".
    if (std::isnan(number))
        return u"NaN"_s;
    if (std::isinf(number))
        return number > 0 ? u"Infinity"_s : u"-Infinity"_s;
    // The shortest form that reads back as the same double: 2 gives "2" and then "2.0", while 0.5
    // has its point already and 1e+20 is left alone because of its exponent.
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

std::optional<QString> of(const std::optional<double> &number)
{
    return number ? of(*number) : std::nullopt;
}

std::optional<QString> of(qint64 number)
{
    return QString::number(number);
}

std::optional<QString> of(const std::optional<qint64> &number)
{
    return number ? of(*number) : std::nullopt;
}

// An int converts equally well to double, qint64 or bool, so without this exact overload the call
// would be ambiguous.
std::optional<QString> of(int number)
{
    return QString::number(number);
}

// A raw character pointer would also land here, since the language prefers pointer-to-bool over a
// conversion to QString. Text must therefore arrive as a QString, as the _s literals do.
std::optional<QString> of(bool flag)
{
    return flag ? u"true"_s : u"false"_s;
}

} // namespace debug_value

// A linear search keeps labels unique within a section, which matters because jsonText uses them
// as object keys. addDebugField appends without this check, so the builders that use it must
// choose distinct labels themselves.
KdsDebugSection &KdsDebugSection::put(const QString &label, std::optional<QString> value)
{
    for (KdsDebugField &field : fields) {
        if (field.label == label) {
            field.value = std::move(value);
            return *this;
        }
    }
    fields.append({label, std::move(value)});
    return *this;
}

namespace {

using Fields = QList<KdsDebugField>;

template <typename T> void addDebugField(Fields &fields, const QString &label, const T &value)
{
    fields.append({label, debug_value::of(value)});
}

QString debugModeName(OutModelType type)
{
    return type == OutModelType::split ? u"split"_s : u"normal"_s;
}

// Sold 5, returned 1, crossed out 2 and produced 1 leaves 1. The result can go below zero;
// detailDerived shows it as it is and clamps a separate copy.
double debugRemaining(const SalesDetail &d)
{
    return d.salesQty - d.returnQty - d.crossoutNum - d.productionNum;
}

// Also true for a fully returned line: sold 3 and returned 3 leaves 0 to reach, which a count of 0
// already meets.
bool debugFullyCrossed(const SalesDetail &d)
{
    return d.crossoutNum >= d.salesQty - d.returnQty;
}

// Portions already crossed out no longer need making, so they lower the target: sold 5, returned 1
// and crossed out 2 is complete at 2 produced. This is the same as debugRemaining being zero or
// less.
bool debugFullyProduced(const SalesDetail &d)
{
    return d.productionNum >= d.salesQty - d.returnQty - d.crossoutNum;
}

// The counts of waiting, called and urged lines of a card.
void addDebugMarkCounts(Fields &fields, const QList<KdsLine> &lines)
{
    // The three counts are independent, so one line can add to several of them. The conditions
    // match the three display flags at the end of detailFields and should change together with
    // them.
    int waiting = 0;
    int called = 0;
    int urged = 0;
    for (const KdsLine &line : lines) {
        waiting += line->isWaitingDish == u"Y"_s ? 1 : 0;
        called += line->isCalledDish == u"1"_s ? 1 : 0;
        urged += line->urgeCount.value_or(0) > 0 ? 1 : 0;
    }
    addDebugField(fields, u"→ 等叫条数"_s, waiting);
    addDebugField(fields, u"→ 叫起条数"_s, called);
    addDebugField(fields, u"→ 催菜条数"_s, urged);
}

KdsDebugSection debugSection(const QString &title, Fields fields)
{
    return KdsDebugSection{title, std::move(fields)};
}

// Skips both absent and empty candidates, so the order of the list is the order of preference.
QString debugFirstNonEmpty(std::initializer_list<std::optional<QString>> candidates, const QString &fallback)
{
    for (const std::optional<QString> &c : candidates) {
        if (c && !c->isEmpty())
            return *c;
    }
    return fallback;
}

QString debugItemTitle(const SalesDetail &line)
{
    return debugFirstNonEmpty({line.itemName}, u"明细"_s);
}

// The stage a whole-card tap works in, as the card footers name it.
QString debugCardStage(bool makeMode, int stage)
{
    if (!makeMode)
        return u"普通"_s;
    return stage == 0 ? u"制作(排队中)"_s : u"出品(制作中)"_s;
}

} // namespace

// Deps holds the log, dialogs and texts by reference, so these must outlive the inspector and its
// copies, including the one captured in the board's signal connection.
KdsDebugInspector::KdsDebugInspector(Deps deps)
    : m_deps(std::move(deps))
{ }

void KdsDebugInspector::show(QList<KdsDebugSection> sections, const QString &title) const
{
    // The log entry is built first because the controller below takes the sections by move.
    m_deps.log.info(logText(sections, title));
    DialogOptions sheet;
    sheet.kind = u"调试面板"_s;
    sheet.wide = true;
    sheet.component = KdsDebugSheetController::component();
    sheet.controller = makeDialogController<KdsDebugSheetController>(
        m_deps.dialogs, m_deps.texts.current().text(tk::save_success), title, std::move(sections));
    // Nothing waits for the sheet to close: the opening task runs detached and its failures go to
    // the error sink.
    merrow::runDetached(m_deps.dialogs.open(std::move(sheet)), m_deps.errors);
}

// The flags come from the configuration, while the tap descriptions in the views follow the
// makeMode given by the caller. Seeing both in one view shows whether they agree.
Fields KdsDebugInspector::contextFields(const KdsConfig &config, int makeStatus, const QString &viewName)
{
    Fields f;
    addDebugField(f, u"出品模式"_s, debugModeName(config.outModelType));
    addDebugField(f, u"当前视图"_s, viewName);
    addDebugField(f, u"阶段(makeStatus)"_s, makeStatus != 0 ? u"制作中(1)"_s : u"排队中(0)"_s);
    addDebugField(f, u"isStand(排队)"_s, config.isStand);
    addDebugField(f, u"isProduction(制作)"_s, config.isProduction);
    // Either stage flag is enough for the dual flow, but the next field needs both: with only
    // isStand set, isDualFlow is true and isMakeModel is false.
    addDebugField(f, u"isDualFlow(双段流)"_s, config.isStand || config.isProduction);
    addDebugField(f, u"isMakeModel(排队+制作)"_s, config.isStand && config.isProduction);
    addDebugField(f, u"isShowByProduction"_s, config.isShowByProduction);
    addDebugField(f, u"maxtime"_s, config.maxtime);
    addDebugField(f, u"outModelType"_s, debugModeName(config.outModelType));
    return f;
}

Fields KdsDebugInspector::detailFields(const SalesDetail &d)
{
    Fields f;
// The label is the member's own name and the member's type selects the text form, so renaming a
// record member also renames its label in the log and the JSON. The macro is undefined after use
// because each builder reads from a different record variable.
#define KDS_DEBUG_RAW(name) addDebugField(f, QStringLiteral(#name), d.name);
    KDS_DEBUG_RAW(id)
    KDS_DEBUG_RAW(itemName)
    KDS_DEBUG_RAW(itemCode)
    KDS_DEBUG_RAW(salesQty)
    KDS_DEBUG_RAW(salesPrice)
    KDS_DEBUG_RAW(salesAmt)
    KDS_DEBUG_RAW(retailPrice)
    KDS_DEBUG_RAW(unitName)
    KDS_DEBUG_RAW(returnQty)
    KDS_DEBUG_RAW(crossoutNum)
    KDS_DEBUG_RAW(tmpCrossoutNum)
    KDS_DEBUG_RAW(productionNum)
    KDS_DEBUG_RAW(outNum)
    KDS_DEBUG_RAW(currCrossoutNum)
    KDS_DEBUG_RAW(status)
    KDS_DEBUG_RAW(itemType)
    KDS_DEBUG_RAW(relatedType)
    KDS_DEBUG_RAW(measureFlag)
    KDS_DEBUG_RAW(salesId)
    KDS_DEBUG_RAW(tableId)
    KDS_DEBUG_RAW(tableName)
    KDS_DEBUG_RAW(lastUpdateTime)
    KDS_DEBUG_RAW(createdTime)
#undef KDS_DEBUG_RAW
    addDebugField(f, u"channel(渠道码)"_s, d.channel);
    addDebugField(f, u"取餐方式"_s, takeoutLabelOf(d));
    addDebugField(f, u"isWaitingDish(等叫原值)"_s, d.isWaitingDish);
    addDebugField(f, u"isCalledDish(叫起原值)"_s, d.isCalledDish);
    addDebugField(f, u"urgeCount(催菜次数)"_s, d.urgeCount);
    addDebugField(f, u"outTimeFlag(超时级别)"_s, d.outTimeFlag);
    // Only the exact values "Y" and "1" set the first two marks, and an absent urge count is
    // treated as 0. The raw values stand above for comparison.
    addDebugField(f, u"→ 显示「等」"_s, d.isWaitingDish == u"Y"_s);
    addDebugField(f, u"→ 显示「起」"_s, d.isCalledDish == u"1"_s);
    addDebugField(f, u"→ 显示「催」"_s, d.urgeCount.value_or(0) > 0);
    return f;
}

Fields KdsDebugInspector::detailDerived(const SalesDetail &d)
{
    const double remaining = debugRemaining(d);
    // An overdrawn line counts as nothing left, so a remaining of -1 is compared with the record's
    // outNum as 0.
    const double recomputed = remaining < 0 ? 0 : remaining;
    // The current cross-out quantity wins when it is positive; otherwise a positive production
    // quantity replaces it. With 0 crossed out now and 3 produced, the quantity is 3.
    double printQty = d.currCrossoutNum;
    if (d.currCrossoutNum <= 0 && d.productionNum > 0)
        printQty = d.productionNum;
    // The first usable source decides: the sales price, then the amount divided by the quantity,
    // then the retail price. With no sales price, an amount of 30 for 4 pieces gives 7.50. The
    // check on salesQty also prevents a division by zero, and the price stays 0 if no source is
    // positive.
    double unitPrice = 0;
    if (d.salesPrice > 0)
        unitPrice = d.salesPrice;
    else if (d.salesAmt > 0 && d.salesQty > 0)
        unitPrice = d.salesAmt / d.salesQty;
    else if (d.retailPrice > 0)
        unitPrice = d.retailPrice;

    Fields f;
    addDebugField(f, u"getItemRemainNum(可出品量)"_s, remaining);
    addDebugField(f, u"outNum(重算值)"_s, recomputed);
    addDebugField(f, u"outNum(对象值/可能陈旧)"_s, d.outNum);
    addDebugField(f, u"两者是否一致"_s, recomputed == d.outNum);
    addDebugField(f, u"isFullyCrossed"_s, debugFullyCrossed(d));
    addDebugField(f, u"isFullyProduced"_s, debugFullyProduced(d));
    addDebugField(f, u"应出量(salesQty-returnQty)"_s, d.salesQty - d.returnQty);
    addDebugField(f, u"打印取量(同打印口径)"_s, printQty);
    addDebugField(f, u"打印单价(反算后)"_s, QString::number(unitPrice, 'f', 2));
    // Uses the unrounded price: 10 divided by 3 is shown as 3.33 above, yet three pieces still
    // come to 10.00 here and not 9.99.
    addDebugField(f, u"打印金额(单价×取量)"_s, QString::number(unitPrice * printQty, 'f', 2));
    return f;
}

Fields KdsDebugInspector::saleshFields(const Salesh &o, const QList<KdsLine> &lines)
{
    Fields f;
#define KDS_DEBUG_RAW(name) addDebugField(f, QStringLiteral(#name), o.name);
    KDS_DEBUG_RAW(salesNo)
    KDS_DEBUG_RAW(id)
    KDS_DEBUG_RAW(tableId)
    KDS_DEBUG_RAW(tableName)
    KDS_DEBUG_RAW(mealNo)
    KDS_DEBUG_RAW(serialNum)
    KDS_DEBUG_RAW(outNum)
    KDS_DEBUG_RAW(productionNum)
    KDS_DEBUG_RAW(status)
    KDS_DEBUG_RAW(orderType)
    KDS_DEBUG_RAW(createdTime)
#undef KDS_DEBUG_RAW
    addDebugField(f, u"明细条数"_s, int(lines.size()));
    addDebugField(f, u"rushNum(催菜次数)"_s, o.rushNum);
    addDebugField(f, u"itemQty"_s, o.itemQty);
    addDebugField(f, u"personNum"_s, o.personNum);
    addDebugMarkCounts(f, lines);
    return f;
}

Fields KdsDebugInspector::tableFields(const SalesTable &t, const QList<KdsLine> &lines)
{
    Fields f;
#define KDS_DEBUG_RAW(name) addDebugField(f, QStringLiteral(#name), t.name);
    KDS_DEBUG_RAW(id)
    KDS_DEBUG_RAW(tableId)
    KDS_DEBUG_RAW(tableName)
    KDS_DEBUG_RAW(showTableName)
    KDS_DEBUG_RAW(areaId)
    KDS_DEBUG_RAW(areaName)
    KDS_DEBUG_RAW(outNum)
    KDS_DEBUG_RAW(productionNum)
    KDS_DEBUG_RAW(status)
    KDS_DEBUG_RAW(createdTime)
    KDS_DEBUG_RAW(lastUpdateTime)
#undef KDS_DEBUG_RAW
    // The record keeps the table's highest timeout level; the flag is whether it is overdue at all.
    addDebugField(f, u"isTableTimeOut"_s, qint64(t.outTimeFlag > 0 ? 1 : 0));
    addDebugField(f, u"明细条数"_s, int(lines.size()));
    addDebugMarkCounts(f, lines);
    return f;
}

// The channel is tested first, so a delivery line that also needs a meal box is still labelled as
// delivery. The match is case-sensitive, and an absent channel becomes an empty string, which is
// not in the list.
QString KdsDebugInspector::takeoutLabelOf(const SalesDetail &line)
{
    static const QStringList delivery = {u"EL"_s, u"MT"_s, u"e"_s, u"m"_s, u"kt"_s, u"jd"_s};
    if (delivery.contains(line.channel.value_or(QString())))
        return u"外卖"_s;
    if (line.isNeedMealBox == u"2"_s)
        return u"打包"_s;
    return u"堂食"_s;
}

KdsDebugView KdsDebugInspector::dishCardView(const SalesDetail &line, const KdsConfig &config, bool makeMode, int stage)
{
    // These method names are only text and nothing here calls them, so they have to be kept in
    // step with the board's tap handling by hand. Without makeMode the stage is ignored.
    KdsDebugSection branch{u"将执行的分支 (点卡片)"_s, {}};
    if (!makeMode)
        branch.add(u"阶段"_s, u"普通出品"_s).add(u"方法"_s, u"onCrossout"_s);
    else if (stage == 0)
        branch.add(u"阶段"_s, u"制作(排队中)"_s).add(u"方法"_s, u"onCrossoutStend"_s);
    else
        branch.add(u"阶段"_s, u"出品(制作中)"_s).add(u"方法"_s, u"onCrossoutMake"_s);
    return {debugItemTitle(line),
            {debugSection(u"原始字段 (SalesDetail)"_s, detailFields(line)),
             debugSection(u"派生值"_s, detailDerived(line)),
             debugSection(u"上下文"_s, contextFields(config, stage, u"按菜"_s)), branch}};
}

KdsDebugView KdsDebugInspector::detailRowView(const SalesDetail &line, const KdsConfig &config, bool makeMode,
                                              int stage, const QString &viewName)
{
    const bool crossed = debugFullyCrossed(line);
    const bool produced = debugFullyProduced(line);
    QString path;
    // Which completion flag matters depends on the stage: the queue stage looks at production, the
    // others at crossing out. With 2 sold, 2 produced and none crossed out, a tap has nothing to
    // do in the queue stage but still serves the dish in the making stage.
    if (makeMode && stage == 0)
        path = produced ? u"已完成制作(无操作)"_s : u"制作 (onItemCrossout)"_s;
    else
        path = crossed ? u"已全部出品(无操作)"_s : u"出品 (onItemCrossout)"_s;
    KdsDebugSection branch{u"将执行的分支 (点明细行)"_s, {}};
    branch.add(u"isCrossed(全出品)"_s, crossed).add(u"isProduced(全制作)"_s, produced).add(u"分支"_s, path);
    return {debugItemTitle(line),
            {debugSection(u"原始字段 (SalesDetail)"_s, detailFields(line)),
             debugSection(u"派生值"_s, detailDerived(line)),
             debugSection(u"上下文"_s, contextFields(config, stage, viewName)), branch}};
}

KdsDebugView KdsDebugInspector::orderCardView(const Salesh &order, const QList<KdsLine> &lines, const KdsConfig &config,
                                              bool makeMode, int stage)
{
    KdsDebugSection actions{u"整单卡片操作"_s, {}};
    actions.add(u"阶段"_s, debugCardStage(makeMode, stage))
        .add(u"onCrossout/退菜"_s, !makeMode ? u"出品+退菜"_s : (stage == 0 ? u"制作"_s : u"出品"_s));
    // An order without either table name is titled by its sales number, and the fixed word is used
    // only when that is missing too.
    return {debugFirstNonEmpty({order.showTableName, order.tableName, order.salesNo}, u"订单"_s),
            {debugSection(u"原始字段 (Salesh)"_s, saleshFields(order, lines)),
             debugSection(u"上下文"_s, contextFields(config, stage, u"按单"_s)), actions}};
}

KdsDebugView KdsDebugInspector::tableCardView(const SalesTable &table, const QList<KdsLine> &lines,
                                              const KdsConfig &config, bool makeMode, int stage)
{
    KdsDebugSection actions{u"整桌卡片操作"_s, {}};
    actions.add(u"阶段"_s, debugCardStage(makeMode, stage))
        .add(u"onCrossout/退菜/撤台"_s, !makeMode ? u"出品+退菜+撤台"_s : (stage == 0 ? u"制作"_s : u"出品"_s));
    // The title has no fallback here, unlike an order's; a null one is written as null by logText
    // and jsonText.
    return {table.showTableName,
            {debugSection(u"原始字段 (SalesTable)"_s, tableFields(table, lines)),
             debugSection(u"上下文"_s, contextFields(config, stage, u"按桌"_s)), actions}};
}

QString KdsDebugInspector::logText(const QList<KdsDebugSection> &sections, const QString &title)
{
    QStringList lines{u"[KDS-DEBUG] "_s + (title.isNull() ? u"null"_s : title)};
    for (const KdsDebugSection &section : sections) {
        lines.append(u"  ── "_s + section.title + u" ──"_s);
        for (const KdsDebugField &field : section.fields)
            lines.append(u"    "_s + field.label + u" = "_s + field.value.value_or(u"null"_s));
    }
    return lines.join(u'\n');
}

// Escapes the quote, the backslash and the control characters below 0x20, as JSON requires.
// Everything else, Chinese text included, is copied unit by unit, which also keeps surrogate pairs
// intact.
QString KdsDebugInspector::jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += u"\\\""_s;
            break;
        case '\\':
            out += u"\\\\"_s;
            break;
        case '\n':
            out += u"\\n"_s;
            break;
        case '\r':
            out += u"\\r"_s;
            break;
        case '\t':
            out += u"\\t"_s;
            break;
        case '\b':
            out += u"\\b"_s;
            break;
        case '\f':
            out += u"\\f"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Written line by line, so that the clipboard holds the sections in order, each value a string.
QString KdsDebugInspector::jsonText(const QList<KdsDebugSection> &sections, const QString &title)
{
    QStringList lines{u"{"_s, u"  \"title\": "_s + (title.isNull() ? u"null"_s : jsonString(title))};
    for (const KdsDebugSection &section : sections) {
        // The comma goes onto the line already written: the title's for the first section, the
        // previous section's closing brace after that. No trailing comma can therefore remain
        // after the last section.
        lines.last() += u',';
        lines.append(u"  "_s + jsonString(section.title) + u": {"_s);
        bool first = true;
        for (const KdsDebugField &field : section.fields) {
            // For a section's first field the last line is still its opening brace, which must not
            // get a comma.
            if (!first)
                lines.last() += u',';
            first = false;
            lines.append(u"    "_s + jsonString(field.label) + u": "_s
                         + (field.value ? jsonString(*field.value) : u"null"_s));
        }
        lines.append(u"  }"_s);
    }
    lines.append(u"}"_s);
    return lines.join(u'\n');
}

} // namespace kds
