/*
 * Runs the item trace screen: it holds the search fields, starts the database search and turns the
 * stored rows into cards. An answer replaces m_results, and redraw() rebuilds the cards from it,
 * so changing the grouping, the anomaly switch, the configuration or the printers needs no new
 * search. The two signals are split: fieldsChanged covers the three texts, changed covers the
 * rest. The copy actions regroup the same rows and export them as plain text.
 */
#include "features/item_trace/kds_item_trace_controller.h"

#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/utils/clock.h"
#include "records/kds_database.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

constexpr qint64 kTraceDayMs = 86'400'000;

// Builds the same wording as plainLine(), but as separate time, label, colour and text values so
// that the list can lay them out. The dish name is again added only by order.
QVariantList traceLinesOf(const ItemTraceGroup &g)
{
    QVariantList lines;
    for (const ItemTraceLog &e : g.events) {
        const QString lead =
            g.byOrder ? (e.itemName && !e.itemName->isEmpty() ? *e.itemName : u"-"_s) + u' ' : QString();
        // The explicit QString makes the variant hold a real string even when string concatenation
        // is built to yield a builder expression.
        lines.append(QVariantMap{{u"time"_s, ItemTraceTimelines::timeColumn(e.traceTimeText)},
                                 {u"label"_s, itemTraceEventLabelOf(e.eventType)},
                                 {u"color"_s, ItemTraceTimelines::eventColor(e.eventType)},
                                 {u"text"_s, QString(lead + ItemTraceTimelines::detailOf(e))}});
    }
    return lines;
}

} // namespace

// m_tools has to stay declared before m_texts in the class: members are initialised in declaration
// order, and the initialiser of m_texts reads m_tools.texts.
KdsItemTraceController::KdsItemTraceController(ScreenTools tools, KdsDatabase &database, KdsConfigNotifier &config,
                                               KdsStateNotifier &state, merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_database(database)
    , m_config(config)
    , m_state(state)
    , m_clock(clock)
    , m_timelines({keyedRole("key", &ItemTraceCardRow::key), keyedRole("title", &ItemTraceCardRow::title),
                   keyedRole("subtitle", &ItemTraceCardRow::subtitle),
                   keyedRole("anomalies", &ItemTraceCardRow::anomalies), keyedRole("lines", &ItemTraceCardRow::lines)},
                  &ItemTraceCardRow::key)
{
    // The serve-printing anomaly follows the print switches and the local printers.
    onPublish(
        this, [this] { redraw(); }, m_config, KdsStateSlices{m_state, unsigned(KdsStateSlice::printers)});
}

// Setting the same text again signals nothing, so a bound field that writes its value back starts
// no further round. The second signal is needed because canClear depends on the fields but
// notifies through changed. The table and order setters work alike.
void KdsItemTraceController::setItemText(const QString &text)
{
    if (text == m_item)
        return;
    m_item = text;
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
}

void KdsItemTraceController::setTableText(const QString &text)
{
    if (text == m_table)
        return;
    m_table = text;
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
}

void KdsItemTraceController::setOrderText(const QString &text)
{
    if (text == m_order)
        return;
    m_order = text;
    Q_EMIT fieldsChanged();
    Q_EMIT changed();
}

// Fields holding only spaces count as blank, matching the trimming in search().
bool KdsItemTraceController::canClear() const
{
    return !m_loading && (!m_item.trimmed().isEmpty() || !m_table.trimmed().isEmpty() || !m_order.trimmed().isEmpty());
}

// The order of the tests matters. Loading hides an earlier result, and the hint shows until a
// search has finished. The last case is reached only when there are rows but the anomaly switch
// has filtered out every timeline.
QString KdsItemTraceController::body() const
{
    if (m_loading)
        return u"loading"_s;
    if (!m_searched)
        return u"hint"_s;
    if (m_shownCount > 0)
        return u"list"_s;
    if (m_results.isEmpty())
        return u"empty"_s;
    return u"noAnomaly"_s;
}

QString KdsItemTraceController::bodyText() const
{
    const QString b = body();
    if (b == u"hint"_s)
        return u"输入 商品 / 桌台 / 订单号 后点击「查询」\n（三者可任意组合，组合时按「同时满足」筛选）"_s;
    if (b == u"empty"_s)
        return u"未查询到符合条件的操作记录\n可尝试减少筛选条件（如仅填商品或订单号）"_s;
    if (b == u"noAnomaly"_s)
        return u"当前筛选条件下没有记录（无异常）"_s;
    return QString();
}

// The positions must match ItemTraceRange, since setTimeRange() casts an index to the enum and
// copyAll() uses the enum as an index here.
QStringList KdsItemTraceController::timeRangeLabels()
{
    return {u"今天"_s, u"近3天"_s, u"近7天"_s, u"全部"_s};
}

void KdsItemTraceTexts::reload(const KdsLocalizations &)
{
    title = u"商品操作追溯"_s;
    copyAll = u"复制全部结果"_s;
    itemHint = u"商品名称 / 条码 / 商品ID"_s;
    tableHint = u"桌台名称 / 编号（可选）"_s;
    orderHint = u"订单号（可选）"_s;
    search = u"查询"_s;
    clear = u"清空条件"_s;
    byItem = u"按商品"_s;
    byOrder = u"按订单"_s;
    onlyAnomalies = u"仅看异常"_s;
    copyTimeline = u"复制该时间线"_s;
}

// Today counts as one of the days, so three days go back two from local midnight and seven go back
// six. No value means no lower bound.
std::optional<qint64> KdsItemTraceController::fromMsOf(ItemTraceRange range, qint64 nowMs)
{
    const qint64 midnight = QDateTime::fromMSecsSinceEpoch(nowMs).date().startOfDay().toMSecsSinceEpoch();
    switch (range) {
    case ItemTraceRange::today:
        return midnight;
    case ItemTraceRange::days3:
        return midnight - 2 * kTraceDayMs;
    case ItemTraceRange::days7:
        return midnight - 6 * kTraceDayMs;
    case ItemTraceRange::all:
        break;
    }
    return std::nullopt;
}

// The clock is read on every call, so the waiting time is as of this redraw or copy and not as of
// the search.
ItemTraceRuleInputs KdsItemTraceController::ruleInputs() const
{
    return {ItemTraceTimelines::canPrintCrossout(m_config.state(), m_state.state().localPrinterList), m_clock.nowMs()};
}

QList<ItemTraceGroup> KdsItemTraceController::allGroups() const
{
    return ItemTraceTimelines::groups(m_results, m_byOrder, ruleInputs());
}

void KdsItemTraceController::redraw()
{
    QList<ItemTraceCardRow> rows;
    for (const ItemTraceGroup &g : allGroups()) {
        if (m_onlyAnomalies && g.anomalies.isEmpty())
            continue;
        rows.append({g.key, g.title(), g.subtitle(), g.anomalies, traceLinesOf(g)});
    }
    // The count is taken before the rows are moved away, and set before changed is emitted,
    // because body() reads it when the signal makes the screen ask again.
    m_shownCount = int(rows.size());
    m_timelines.setRows(std::move(rows));
    Q_EMIT changed();
}

// Raises the tag for every search that starts, so an answer still on its way no longer matches.
// With three blank fields it returns before touching the tag or the loading flag.
void KdsItemTraceController::search()
{
    const QString item = m_item.trimmed();
    const QString table = m_table.trimmed();
    const QString order = m_order.trimmed();
    if (item.isEmpty() && table.isEmpty() && order.isEmpty())
        return;
    m_loading = true;
    Q_EMIT changed();
    merrow::runDetached(runSearch(++m_searchTag, item, fromMsOf(m_range, m_clock.nowMs()), order, table),
                        m_tools.errors);
}

// The arguments are taken by value because the coroutine outlives the call in search(), whose
// locals are gone by the time it resumes.
merrow::Task<void> KdsItemTraceController::runSearch(quint64 tag, QString item, std::optional<qint64> fromMs,
                                                     QString order, QString table)
{
    // The controller may be destroyed while the database works, so after the wait this pointer
    // must be tested before any member is read, the tag included. An overtaken answer also leaves
    // m_loading alone, as the newer search is still running: tag 1 arriving after tag 2 started
    // changes nothing.
    QPointer self(this);
    QList<ItemTraceLog> rows;
    try {
        rows = co_await m_database.searchItemTraces(item, fromMs, order, table);
    } catch (const std::exception &) {
        // A failed search reads as an empty result.
        rows.clear();
    }
    // Closed meanwhile, or overtaken by a newer search.
    if (!self || tag != m_searchTag)
        co_return;
    m_results = std::move(rows);
    m_loading = false;
    m_searched = true;
    redraw();
}

// Dropping m_searched brings back the hint instead of the empty message. Changed is not emitted
// here because redraw() does it after emptying the list.
void KdsItemTraceController::clearAll()
{
    m_item.clear();
    m_table.clear();
    m_order.clear();
    m_results.clear();
    m_searched = false;
    m_onlyAnomalies = false;
    Q_EMIT fieldsChanged();
    redraw();
}

void KdsItemTraceController::setTimeRange(int index)
{
    if (index < 0 || index > int(ItemTraceRange::all) || index == int(m_range))
        return;
    m_range = ItemTraceRange(index);
    Q_EMIT changed();
    // Before the first answer only the range is stored. Afterwards search() reads the fields as
    // they are now, including text edited since the last search.
    if (m_searched)
        search();
}

void KdsItemTraceController::setByOrder(bool byOrder)
{
    if (byOrder == m_byOrder)
        return;
    m_byOrder = byOrder;
    redraw();
}

void KdsItemTraceController::setOnlyAnomalies(bool on)
{
    if (on == m_onlyAnomalies)
        return;
    m_onlyAnomalies = on;
    redraw();
}

void KdsItemTraceController::copyAll()
{
    // Takes every timeline, also those hidden by the anomaly switch, and the count in the notice
    // is that of the copied ones.
    const QList<ItemTraceGroup> groups = allGroups();
    copy(ItemTraceTimelines::formatAll(groups, timeRangeLabels().at(int(m_range))),
         u"已复制 "_s + QString::number(groups.size()) + u" 组时间线"_s);
}

// The key belongs to the current grouping. When no timeline has it, nothing is copied and no
// notice appears.
void KdsItemTraceController::copyTimeline(const QString &key)
{
    for (const ItemTraceGroup &g : allGroups()) {
        if (g.key == key) {
            copy(ItemTraceTimelines::formatGroup(g), u"已复制该时间线"_s);
            return;
        }
    }
}

void KdsItemTraceController::copy(const QString &text, const QString &notice)
{
    // Only a GUI application has a clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
    // Shown whether or not a clipboard was there to write to.
    m_tools.dialogs.showNotice(Notice{notice});
}

} // namespace kds
