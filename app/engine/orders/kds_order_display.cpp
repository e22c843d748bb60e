// The order engine's redisplay (filters, enrichment, pages), the timeout announcement and the reaction to a
// change of the configuration.
#include "engine/orders/kds_order_display.h"
#include "engine/state/kds_engine_text.h"

#include "engine/boards/customer_display_states.h"
#include "engine/boards/kds_customer_boards.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace kds {

KdsOrderDisplay::KdsOrderDisplay(Deps deps, QObject *parent)
    : QObject(parent)
    , m(std::move(deps))
    , m_mode(m.config.state().sysModelType)
    , m_scopeMaps(scopeMapsOf(m.config.state()))
{
    connect(&m.config, &KdsConfigNotifier::changed, this, &KdsOrderDisplay::onConfigChanged);
    connect(&m.state, &KdsStateNotifier::publishing, this, &KdsOrderDisplay::onStatePublishing);
}

KdsShownInputs KdsShownInputs::of(const KdsState &state)
{
    return {state.searchText, state.normalHomeBarcodeValue, state.selectedTakeoutFilter, state.selectedDishStatusFilter,
            state.kdsDeviceItems};
}

KdsOrderDisplay::~KdsOrderDisplay() = default;

std::array<std::optional<QString>, 3> KdsOrderDisplay::scopeMapsOf(const KdsConfig &config)
{
    return {config.dwCategoryIsshowMap, config.dwTableIsshowMap, config.dwSkuIsshowMap};
}

void KdsOrderDisplay::onConfigChanged()
{
    // One publish for the reset and the pages of the new values.
    KdsStateNotifier::Batch batch(m.state);
    if (config().sysModelType != m_mode) {
        m_mode = config().sysModelType;
        // Nothing of the last mode's orders or customer displays is shown in the new one; who is logged in
        // and the printers stay.
        m.state.resetShown();
        CustomerDisplayStates{m.kqd, m.ksm, m.kdm}.reset();
    }
    // The log names a scope page's save by the map it stored, any other change as the settings'.
    const std::array<std::optional<QString>, 3> maps = scopeMapsOf(config());
    static const std::array<QString, 3> scopeSources{u"CATEGORY_SET"_s, u"TABLE_SET"_s, u"SKU_SET"_s};
    QString source = u"SETTINGS"_s;
    for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i] != m_scopeMaps[i]) {
            source = scopeSources[i];
            break;
        }
    m_scopeMaps = maps;
    // The boards follow the new values at once, whoever changed them; before the first redisplay there are
    // no boards to follow them (the first load computes them).
    if (m_shown)
        getShowData({.source = source});
}

void KdsOrderDisplay::onStatePublishing(unsigned slices)
{
    // Before the first redisplay there are no boards to follow; a logout's default state shows nothing.
    if (!(slices & (KdsStateSlice::boardUi | KdsStateSlice::orders)) || !m_shown
        || m.state.stateObject() == KdsStateNotifier::initialState())
        return;
    const KdsShownInputs now = KdsShownInputs::of(state());
    if (now == m_inputs)
        return;
    // The source only names the change in the log, as the chips and the search named it.
    QString source;
    if (now.takeout != m_inputs.takeout)
        source = u"TAKEOUTFILTER"_s;
    else if (now.dishStatus != m_inputs.dishStatus)
        source = u"DISHSTATUSFILTER"_s;
    else if (now.searchText != m_inputs.searchText)
        source = u"SEARCH"_s;
    getShowData({.source = source});
}

const KdsState &KdsOrderDisplay::state() const
{
    return m.state.state();
}

const KdsConfig &KdsOrderDisplay::config() const
{
    return m.config.state();
}

bool KdsOrderDisplay::makeMode() const
{
    return kdsMakeMode(config());
}

QString KdsOrderDisplay::getTableName(const SalesDetail &line, const KdsLocalizations &texts) const
{
    return kdsTableLabel(line, config().priority, texts);
}

// ---- scope and filters ----------------------------------------------------------------------------

const KdsDisplayScope &KdsOrderDisplay::displayScope()
{
    return m_scope.scope(config());
}

HideMap KdsOrderDisplay::parseJsonMap(const std::optional<QString> &text)
{
    return m_scope.parseJsonMap(text);
}

QSet<QString> KdsOrderDisplay::computeAddDishIds()
{
    const qint64 windowMs = config().addDishWindowMinutes * 60'000;
    const qint64 nowMs = m.clock.nowMs();
    QSet<QString> ids;
    for (const KdsLine &line : state().salesDetailList) {
        if (!line->id || line->id->isEmpty() || line->isDelete == 1)
            continue;
        if (!line->createdTime)
            continue;
        const std::optional<qint64> created = m_enricher.createdMs(*line->createdTime);
        // Exactly the window counts; a creation time in the future counts as just added.
        if (created && nowMs - *created <= windowMs)
            ids.insert(*line->id);
    }
    return ids;
}

// The categories and tables this display shows, one log line each.
void KdsOrderDisplay::logDeviceDisplayScope()
{
    const KdsConfig &c = config();
    // The shown entries by "name(id)", or that nothing or everything is hidden.
    auto line = [](const auto &entries, const HideMap &hidden, auto nameOf) {
        QStringList shown;
        bool anyHidden = false;
        for (const auto &e : entries) {
            const QString id = engineText(e.id);
            if (id.isEmpty() || id == KdsCategoryPages::allId)
                continue;
            if (hidden.value(id) == u"1"_s) {
                anyHidden = true;
                continue;
            }
            shown.append(engineText(nameOf(e)) + u'(' + id + u')');
        }
        if (!anyHidden)
            return u"不限制(全部显示)"_s;
        return shown.isEmpty() ? u"无"_s : shown.join(u", "_s);
    };
    Log::info(u"[KDS] 该设备显示分类: "_s
              + line(state().categoryList, parseJsonMap(c.dwCategoryIsshowMap),
                     [](const Category &e) { return e.cateName ? e.cateName : e.name; }));
    Log::info(u"[KDS] 该设备显示桌台: "_s
              + line(state().tableList, parseJsonMap(c.dwTableIsshowMap), [](const StoreTable &e) { return e.name; }));
}

// ---- redisplay -------------------------------------------------------------------------------------

void KdsOrderDisplay::getShowData(ShowDataOptions options)
{
    m_shown = true;
    // One event, one notification: the pages, counts and cleared search go out together.
    KdsStateNotifier::Batch batch(m.state);
    // Taken as the computation ends, inside the batch: its own clearing of a matched scan is no change to follow.
    const auto readInputs = qScopeGuard([this] { m_inputs = KdsShownInputs::of(state()); });
    // The dish monitor shows the same dish lines in its own table: every load and push rebuilds its rows.
    if (config().sysModelType == SysModelType::ksm) {
        getKsmList();
        return;
    }
    if (config().sysModelType != SysModelType::kds)
        return;
    const QList<KdsLine> lines = state().salesDetailList;
    if (options.refresh)
        m.state.updateSalesDetailList(lines);

    const TakeoutFilter takeout = state().selectedTakeoutFilter;
    QList<Shared<Salesh>> orders = state().saleshList;
    QSet<QString> orderIds;
    if (takeout != TakeoutFilter::all) {
        const QSet<QString> packed = packedOrderIds(lines);
        QList<Shared<Salesh>> kept;
        for (const Shared<Salesh> &order : std::as_const(orders))
            if (classifyTakeout(*order, packed) == takeout) {
                kept.append(order);
                if (order->id)
                    orderIds.insert(*order->id);
            }
        orders = std::move(kept);
    }

    KdsEnrichInput input{
        lines,         state().saleshList, state().kdsDeviceItems, state().searchText, state().normalHomeBarcodeValue,
        options.source};
    KdsEnrichResult enriched = m_enricher.enrich(input, displayScope(), config(), m.clock.nowMicros());
    m_timeoutDetails = std::move(enriched.overdue);
    m_positiveLevels = enriched.positiveLevels;
    if (enriched.scanMatched) {
        m.state.updateSearchText(QString());
        m.state.updateBarcodeValue(QString());
    }
    QList<KdsLine> shown = std::move(enriched.shown);

    QList<Shared<SalesTable>> tables = state().salesTableList;
    if (takeout != TakeoutFilter::all) {
        QList<KdsLine> kept;
        for (const KdsLine &line : std::as_const(shown))
            if (!line->salesId || orderIds.contains(*line->salesId))
                kept.append(line);
        shown = std::move(kept);
        QList<Shared<SalesTable>> keptTables;
        for (const Shared<SalesTable> &table : std::as_const(tables))
            if (table->salesId && orderIds.contains(*table->salesId))
                keptTables.append(table);
        tables = std::move(keptTables);
    }

    const DishStatusFilter dishStatus = state().selectedDishStatusFilter;
    const bool countChips = config().isDishStatusFilter;
    const QSet<QString> addDishIds =
        countChips || dishStatus == DishStatusFilter::addDish ? computeAddDishIds() : QSet<QString>();
    if (countChips)
        m.state.updateDishStatusCounts(countDishStatus(shown, addDishIds));
    if (dishStatus != DishStatusFilter::all) {
        QList<KdsLine> kept;
        QSet<QString> ids;
        for (const KdsLine &line : std::as_const(shown))
            if (matches(dishStatus, *line, addDishIds)) {
                kept.append(line);
                if (line->salesId)
                    ids.insert(*line->salesId);
            }
        shown = std::move(kept);
        QList<Shared<Salesh>> keptOrders;
        for (const Shared<Salesh> &order : std::as_const(orders))
            if (order->id && ids.contains(*order->id))
                keptOrders.append(order);
        orders = std::move(keptOrders);
        QList<Shared<SalesTable>> keptTables;
        for (const Shared<SalesTable> &table : std::as_const(tables))
            if (table->salesId && ids.contains(*table->salesId))
                keptTables.append(table);
        tables = std::move(keptTables);
    }

    if (config().outModelType == OutModelType::normal)
        getShowDataByNormal(orders, shown, tables, options.source);
    else
        getShowDataBySplit(orders, shown, tables, options.source);
}

void KdsOrderDisplay::getShowDataByNormal(const QList<Shared<Salesh>> &orders, const QList<KdsLine> &input,
                                          const QList<Shared<SalesTable>> &tables, const QString &source)
{
    const KdsConfig &c = config();
    m_salesAggMap.clear();
    const QList<KdsLine> lines = c.isShowByProduction ? inProductionMode(input, kdsClockText(m.clock)) : input;
    KdsNormalBoard board =
        computeNormalBoard(lines, showCategories(state().categoryList, parseJsonMap(c.dwCategoryIsshowMap)),
                           pageSize(c.orderRowsNum, c.orderCloumnsNum, 3, 4), makeMode());

    QStringList categoryIds;
    for (const KdsCategoryPages &entry : std::as_const(board.categories))
        categoryIds.append(entry.id);
    // The production display copies lines without touching their categories: the board's list is the input's.
    Log::info(u"[KDS] 分类联动: 分类id="_s + listText(categoryIds) + u" 明细cateId="_s + setText(board.lineCategories)
              + u" copSpuMap keys="_s + keysText(board.aggregateKeys));

    m_outDetailList = board.served;
    m_makeDetailList = board.making;
    m_salesAggMap = std::move(board.orders);
    m.state.updatePagingCateList(std::move(board.categories));
    // The served history follows the same lines: its pages are brought up to date with every computation
    // (published only when a page differs), so that no screen has to ask for them.
    refreshOutPagingData();
    if (!c.dyDpbytableshow) {
        KdsTablePages pages = computeTablePages(tables, m_salesAggMap, pageSize(c.rowNum, c.columnNum, 5, 4),
                                                makeMode(), m_tablePagesMemo);
        m_salesTableNameMap = std::move(pages.tableNames);
        m.state.updateShowData({.showSalesTableList = std::move(pages.waiting),
                                .showSalesMakeTableList = std::move(pages.making),
                                .showOutSalesTableList = std::move(pages.served)});
    }
    if (!c.dyDpbyordershow)
        publishOrderPages(orders);
    logShowSummary(source, int(input.size()), int(tables.size()), false);
    announceTimeout();
}

void KdsOrderDisplay::publishOrderPages(const QList<Shared<Salesh>> &orders)
{
    const KdsConfig &c = config();
    KdsOrderPages pages = computeOrderPages(orders, m_salesAggMap, m_salesTableNameMap,
                                            pageSize(c.rowNum, c.columnNum, 5, 4), makeMode(), m_orderPagesMemo);
    m.state.updateShowData({.showSalesOrderList = std::move(pages.waiting),
                            .showOutSalesOrderList = std::move(pages.served),
                            .showSalesMakeList = std::move(pages.making)});
}

void KdsOrderDisplay::getShowDataBySplit(const QList<Shared<Salesh>> &orders, const QList<KdsLine> &input,
                                         const QList<Shared<SalesTable>> &tables, const QString &source)
{
    const KdsConfig &c = config();
    m_salesAggMap.clear();
    const QList<KdsLine> lines = c.isShowByProduction ? inProductionMode(input, kdsClockText(m.clock)) : input;
    KdsSplitBoard board =
        computeSplitBoard(lines, showCategories(state().categoryList, parseJsonMap(c.dwCategoryIsshowMap)));
    m_salesAggMap = std::move(board.orders);
    m_outDetailList = std::move(board.served);
    m.state.updateSplitCateList(std::move(board.categories));
    if (!c.dyDpbytableshow) {
        KdsSplitAreas areas =
            computeSplitAreas(tables, state().saleshList, m_salesAggMap, state().areaList, makeMode());
        m_salesTableNameMap = std::move(areas.tableNames);
        m.state.updateSplitAreaList(std::move(areas.areas));
    }
    if (!c.dyDpbyordershow)
        publishOrderPages(orders);
    logShowSummary(source, int(input.size()), int(tables.size()), true);
    announceTimeout();
}

void KdsOrderDisplay::logShowSummary(const QString &source, int lineCount, int tableCount, bool split)
{
    const KdsState &s = state();
    auto cardCount = [](const auto &pages) {
        qsizetype n = 0;
        for (const auto &page : pages)
            n += page.size();
        return QString::number(n);
    };
    QString text = u"[KDS] "_s + (source.isEmpty() ? QString() : source + u" --> "_s) + u"出品模式:"_s
        + (config().outModelType == OutModelType::split ? u"分串出品"_s : u"普通出品"_s)
        + u" getShowData 聚合完成: salesDetail输入="_s + QString::number(lineCount) + u" salesTable输入="_s
        + QString::number(tableCount) + u" salesh输入="_s + QString::number(s.saleshList.size());
    if (split) {
        text += u" showSplitCateList="_s + QString::number(s.showSplitCateList.size()) + u" showSplitAreaList="_s
            + QString::number(s.showSplitAreaList.size()) + u" showSalesTable分页="_s
            + QString::number(s.showSalesTableList.size()) + u" showSalesOrder分页="_s
            + QString::number(s.showSalesOrderList.size()) + u" showSalesMakeList分页="_s
            + QString::number(s.showSalesMakeList.size());
    } else {
        QStringList entries;
        for (const KdsCategoryPages &entry : s.showPagingCateList) {
            entries.append(entry.category.cateName.value_or(u"null"_s) + u":spu="_s
                           + QString::number(entry.spuList.size()) + u"/make="_s
                           + QString::number(entry.spuMakeList.size()));
        }
        text += u" showPagingCateList="_s + QString::number(s.showPagingCateList.size()) + u" ["_s
            + entries.join(u" | "_s) + u"] showSalesTable分页="_s + QString::number(s.showSalesTableList.size())
            + u"(总"_s + cardCount(s.showSalesTableList) + u") showSalesOrder分页="_s
            + QString::number(s.showSalesOrderList.size()) + u"(总"_s + cardCount(s.showSalesOrderList)
            + u") showOutDetail分页="_s + QString::number(s.showOutSalesDetailList.size());
    }
    Log::info(text);
}

void KdsOrderDisplay::refreshOutPagingData()
{
    const KdsConfig &c = config();
    const qsizetype size = 2 * pageSize(c.orderRowsNum, c.orderCloumnsNum, 3, 4);
    const QList<KdsLine> &raw = state().salesDetailList;
    QList<KdsLine> served = m_outDetailList;
    if (served.isEmpty())
        for (const KdsLine &line : raw)
            if (line->crossoutNum > 0)
                served.append(line);
    QList<KdsLine> making = m_makeDetailList;
    if (making.isEmpty() && makeMode())
        for (const KdsLine &line : raw)
            if (line->productionNum > 0)
                making.append(line);
    // Published only when a page differs in any card (the notifier compares every line); sorted again only
    // when the lines differ.
    KdsStateNotifier::Batch batch(m.state);
    m.state.updateShowOutSalesDetailList(historyPages(served, size, m_servedPagesMemo));
    m.state.updateMakeOutDetail(historyPages(making, size, m_makingPagesMemo));
}

// ---- announcements ----------------------------------------------------------------------------------

void KdsOrderDisplay::announceTimeout()
{
    const KdsConfig &c = config();
    if (!c.kdsTimeoutEnabled || m_timeoutDetails.isEmpty()) {
        m_announcedTimeoutIds.clear();
        return;
    }
    QStringList fresh;
    for (const QString &id : std::as_const(m_timeoutDetails.ids))
        if (!m_announcedTimeoutIds.contains(id))
            fresh.append(id);
    if (m_timeoutDetails.size() != m_lastTimeoutCount || !fresh.isEmpty()) {
        m_lastTimeoutCount = m_timeoutDetails.size();
        const std::optional<KdsLine> sample =
            m_timeoutDetails.mostOverdue(fresh.isEmpty() ? m_timeoutDetails.ids : fresh);
        auto sampleField = [&sample](std::optional<QString> SalesDetail::*f) -> Json {
            return sample ? toJson((**sample).*f) : Json(nullptr);
        };
        Log::info(u"[KDS-超时播报诊断] 超时条数变化"_s,
                  Json{{"outTimeSum", m_timeoutDetails.size()},
                       {"newItems", fresh.size()},
                       {"announced", m_announcedTimeoutIds.size()},
                       {"flagPositive", m_positiveLevels},
                       {"enabled", c.kdsTimeoutEnabled},
                       {"mode", c.kdsTimeoutAlertMode == KdsTimeoutAlertMode::alarm ? "alarm" : "voice"},
                       {"sampleItemId", sampleField(&SalesDetail::itemId)},
                       {"sampleItemName", sampleField(&SalesDetail::itemName)},
                       {"sampleCreatedTime", sampleField(&SalesDetail::createdTime)}});
    }
    for (auto it = m_announcedTimeoutIds.begin(); it != m_announcedTimeoutIds.end();)
        it = m_timeoutDetails.contains(*it) ? std::next(it) : m_announcedTimeoutIds.erase(it);
    if (fresh.isEmpty())
        return;
    const std::optional<KdsLine> line = m_timeoutDetails.mostOverdue(fresh);
    for (const QString &id : std::as_const(fresh))
        m_announcedTimeoutIds.insert(id);
    if (!line)
        return;
    QString label = kdsOrderLabelForSpeech(**line, c.priority);
    if (label.isEmpty())
        label = u"厨房"_s;
    m.audio.playTimeout(label, **line, int(fresh.size()));
}

void KdsOrderDisplay::getKsmList()
{
    const KdsConfig &c = config();
    KsmInputs in{state().salesDetailList, state().saleshList, state().comSpuList, state().kdsDeviceItems,
                 parseJsonMap(c.dwCategoryIsshowMap)};
    const qint64 now = m.clock.nowMicros();
    m.ksm.updateKdhList(ksmRowsOf(in, c, [this, now](const std::optional<QString> &created) {
        return m_enricher.minutesSince(created, now, false);
    }));
}

} // namespace kds
