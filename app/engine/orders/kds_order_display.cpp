// The order engine's redisplay (filters, enrichment, pages), the timeout announcement and the reaction to a
// change of the configuration.
#include "engine/orders/kds_order_display.h"

#include "engine/state/kds_engine_text.h"
#include "merrow/core/release_aside.h"

#include "engine/boards/customer_display_states.h"
#include "engine/boards/kds_customer_boards.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include <QPointer>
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
    const bool modeChanged = config().sysModelType != m_mode;
    m_mode = config().sysModelType;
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
    const auto follow = [this, source, modeChanged] {
        // One publish for the reset and the pages of the new values.
        KdsStateNotifier::Batch batch(m.state);
        if (modeChanged) {
            // Nothing of the last mode's orders or customer displays is shown in the new one; who is logged in
            // and the printers stay.
            m.state.resetShown();
            CustomerDisplayStates{m.kqd, m.ksm, m.kdm}.reset();
        }
        if (m_shown)
            getShowData({.source = source});
    };
    if (!modeChanged) {
        follow();
        return;
    }
    // Emptied in the order lists' turn: a push merged aside meanwhile lands first, among the last mode's orders.
    m.state.orders().run(follow, merrow::logErrors(u"[KDS] getShowData"_s));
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
    return addDishIdsOf(state().salesDetailList, config().addDishWindowMinutes * 60'000, m.clock.nowMs(), m_times);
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
    // One computation at a time holds the memos: asked meanwhile, it runs once after the one aside.
    if (m_computingAside) {
        m_waiting = std::move(options);
        return;
    }
    const SysModelType mode = config().sysModelType;
    if (mode != SysModelType::kds) {
        KdsStateNotifier::Batch batch(m.state);
        // The dish monitor shows the same dish lines in its own table: every load and push rebuilds its rows.
        if (mode == SysModelType::ksm)
            getKsmList();
        m_inputs = KdsShownInputs::of(state());
        return;
    }
    KdsShowInputs inputs = showInputs(options.source);
    // A reload replaced the store: the memos are the last hold on the old one. Let go aside, where the memory it
    // frees goes back to the system, and the computation starts afresh (nothing of the old store would be reused).
    if (m_memos->holdReplacedStore(inputs.lines)) {
        merrow::releaseAside(std::exchange(m_memos, std::make_shared<KdsShowMemos>()));
        m_storeReplaced = true;
    }
    // A computation with nothing kept to build on (the first, or the first after a reload) costs about twice one
    // over the kept pages: it goes aside from a store half as large. Pushes that keep coming faster than a
    // computation aside would make every result stale, and the board would show nothing new until they pause:
    // after two stale ones in a row, this one is computed here.
    const qsizetype asideFrom = m_memos->lines.isEmpty() ? s_asideLines / 2 : s_asideLines;
    if (inputs.lines.size() < asideFrom || m_staleAside >= kStaleAsideLimit) {
        m_staleAside = 0;
        KdsShowOutcome outcome = computeShowData(inputs, *m_memos);
        apply(std::move(outcome), Made::here);
        return;
    }
    m_computingAside = true;
    // What the computation reads of the screens' writes: a publish meanwhile that changes none of it asks nothing.
    m_inputs = KdsShownInputs::of(state());
    merrow::runDetached(computeAside(std::move(inputs)), merrow::logErrors(u"[KDS] getShowData"_s));
}

KdsShowInputs KdsOrderDisplay::showInputs(const QString &source)
{
    const KdsState &s = state();
    const KdsConfig &c = config();
    return {.source = source,
            .lines = s.salesDetailList,
            .orders = s.saleshList,
            .tables = s.salesTableList,
            .deviceItems = s.kdsDeviceItems,
            .categories = s.categoryList,
            .areas = s.areaList,
            .searchText = s.searchText,
            .barcode = s.normalHomeBarcodeValue,
            .takeout = s.selectedTakeoutFilter,
            .dishStatus = s.selectedDishStatusFilter,
            .config = c,
            .scope = displayScope(),
            .hiddenCategories = parseJsonMap(c.dwCategoryIsshowMap),
            .nowMicros = m.clock.nowMicros(),
            .nowMs = m.clock.nowMs(),
            .clockText = c.isShowByProduction ? kdsClockText(m.clock) : QString()};
}

KdsOrderDisplay::ShowBasis KdsOrderDisplay::basisNow() const
{
    const KdsState &s = state();
    return {s.salesDetailList, s.saleshList,          s.salesTableList, s.categoryList,
            s.areaList,        KdsShownInputs::of(s), config()};
}

bool KdsOrderDisplay::isCurrent(const ShowBasis &basis) const
{
    // The lists are replaced whole by every write that changes them (and a reset): a list still shared is the same.
    const KdsState &s = state();
    return s.salesDetailList.isSharedWith(basis.lines) && s.saleshList.isSharedWith(basis.orders)
        && s.salesTableList.isSharedWith(basis.tables) && s.categoryList.isSharedWith(basis.categories)
        && s.areaList.isSharedWith(basis.areas) && KdsShownInputs::of(s) == basis.shown && config() == basis.config;
}

merrow::Task<void> KdsOrderDisplay::computeAside(KdsShowInputs inputs)
{
    QPointer<KdsOrderDisplay> self(this);
    const ShowBasis basis = basisNow();
    const QString source = inputs.source;
    std::optional<KdsShowOutcome> outcome;
    std::exception_ptr failed;
    try {
        // Named, not a temporary inside co_await: GCC 12 would destroy the temporary's captures twice.
        auto job = [inputs = std::move(inputs), memos = m_memos]() { return computeShowData(inputs, *memos); };
        outcome = co_await m_aside.run(std::move(job));
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    m_computingAside = false;
    if (failed) {
        m_memos = std::make_shared<KdsShowMemos>(); // left half way: the next computation starts afresh
    } else if (isCurrent(basis)) {
        m_staleAside = 0;
        apply(std::move(*outcome), Made::aside);
    } else {
        // Stale: neither written nor announced (a dish served meanwhile would be called overdue). Computed again
        // over what holds now, unless a redisplay asked meanwhile does it anyway.
        ++m_staleAside;
        if (!m_waiting)
            m_waiting = ShowDataOptions{.source = source};
    }
    runWaiting();
    if (failed)
        std::rethrow_exception(failed);
}

void KdsOrderDisplay::runWaiting()
{
    if (!m_waiting)
        return;
    ShowDataOptions options = std::move(*m_waiting);
    m_waiting.reset();
    getShowData(std::move(options));
}

void KdsOrderDisplay::apply(KdsShowOutcome outcome, Made made)
{
    const bool afterLoad = outcome.source == u"LOADDATA"_s;
    // The first pages after a replaced store replace the pages of the old one, the last hold on its lines as the
    // boards showed them: the state they leave is freed aside, where the memory goes back to the system.
    std::shared_ptr<const KdsState> replaced = std::exchange(m_storeReplaced, false) ? m.state.stateObject() : nullptr;
    {
        // One event, one notification: the pages, counts and cleared search go out together.
        KdsStateNotifier::Batch batch(m.state);
        // Taken as the redisplay ends, inside the batch: its own clearing of a matched scan is no change to follow.
        const auto readInputs = qScopeGuard([this] { m_inputs = KdsShownInputs::of(state()); });
        writeKdsLogs(outcome.logs);
        m_positiveLevels = outcome.positiveLevels;
        // A search typed or scanned again meanwhile stays.
        if (outcome.scanMatched && state().searchText == outcome.searchText
            && state().normalHomeBarcodeValue == outcome.barcode) {
            m.state.updateSearchText(QString());
            m.state.updateBarcodeValue(QString());
        }
        if (outcome.dishStatusCounts)
            m.state.updateDishStatusCounts(std::move(*outcome.dishStatusCounts));
        if (!outcome.split) {
            m.state.updatePagingCateList(std::move(outcome.pagingCategories));
            // Published only when a page differs in any card (the notifier compares every line).
            m.state.updateShowOutSalesDetailList(std::move(outcome.servedHistory));
            m.state.updateMakeOutDetail(std::move(outcome.makingHistory));
            if (outcome.tablePages)
                m.state.updateShowData({.showSalesTableList = std::move(outcome.tablePages->waiting),
                                        .showSalesMakeTableList = std::move(outcome.tablePages->making),
                                        .showOutSalesTableList = std::move(outcome.tablePages->served)});
        } else {
            m.state.updateSplitCateList(std::move(outcome.splitCategories));
            if (outcome.splitAreas)
                m.state.updateSplitAreaList(std::move(*outcome.splitAreas));
        }
        if (outcome.orderPages)
            m.state.updateShowData({.showSalesOrderList = std::move(outcome.orderPages->waiting),
                                    .showOutSalesOrderList = std::move(outcome.orderPages->served),
                                    .showSalesMakeList = std::move(outcome.orderPages->making)});
        logShowSummary(outcome);
        // Only announced, not kept, and let go before the publish (which may start the next pass): the enricher
        // keeps the same lines for its next pass and extends them in place while nothing else shares them (a push's
        // overdue lines come at the end), where a copy held here would make it copy the index of every overdue
        // line first.
        announceTimeout(std::exchange(outcome.overdue, {}));
    }
    const bool storeReplaced = replaced != nullptr;
    if (replaced)
        merrow::releaseAside(std::move(replaced));
    // A redisplay of a large store made aside lets go of pages and lines made on another thread, and a load (its
    // frame, the records it read and the lists it replaced) lets go of much more on the threads that freed them:
    // over a few pushes that adds up to megabytes that the allocator keeps resident as free. Given back every few
    // seconds while such redisplays go on and for half a minute after the last, or after a load. Not for ever after
    // redisplays made here: the next reuses what each freed, and a trim meanwhile holds every allocation of the UI
    // thread while it walks the heap, then has the pages it gave back faulted in again (a redisplay that met one
    // took four times as long).
    const qint64 now = m.clock.monotonicMs();
    if (made == Made::aside || storeReplaced || afterLoad)
        m_freeUntilMs = now + kFreeMemoryForMs;
    if (now <= m_freeUntilMs && state().salesDetailList.size() >= kLargeStoreLines
        && now - m_freedMs >= kFreeMemoryEveryMs) {
        m_freedMs = now;
        merrow::releaseFreeMemoryAside();
    }
    Q_EMIT shown();
}

void KdsOrderDisplay::logShowSummary(const KdsShowOutcome &outcome)
{
    const KdsState &s = state();
    auto cardCount = [](const auto &pages) {
        qsizetype n = 0;
        for (const auto &page : pages)
            n += page.size();
        return QString::number(n);
    };
    QString text = u"[KDS] "_s + (outcome.source.isEmpty() ? QString() : outcome.source + u" --> "_s) + u"出品模式:"_s
        + (outcome.split ? u"分串出品"_s : u"普通出品"_s) + u" getShowData 聚合完成: salesDetail输入="_s
        + QString::number(outcome.lineCount) + u" salesTable输入="_s + QString::number(outcome.tableCount)
        + u" salesh输入="_s + QString::number(outcome.orderCount);
    if (outcome.split) {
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

// ---- announcements ----------------------------------------------------------------------------------

QStringList KdsOrderDisplay::overdueIds() const
{
    return m_computingAside ? QStringList() : m_memos->enricher.overdueLines().ids;
}

void KdsOrderDisplay::announceTimeout(const KdsOverdueLines &overdue)
{
    const KdsConfig &c = config();
    if (!c.kdsTimeoutEnabled || overdue.isEmpty()) {
        m_announcedTimeoutIds.clear();
        return;
    }
    QStringList fresh;
    for (const QString &id : std::as_const(overdue.ids))
        if (!m_announcedTimeoutIds.contains(id))
            fresh.append(id);
    if (overdue.size() != m_lastTimeoutCount || !fresh.isEmpty()) {
        m_lastTimeoutCount = overdue.size();
        const std::optional<KdsLine> sample = overdue.mostOverdue(fresh.isEmpty() ? overdue.ids : fresh);
        auto sampleField = [&sample](std::optional<QString> SalesDetail::*f) -> Json {
            return sample ? toJson((**sample).*f) : Json(nullptr);
        };
        Log::info(u"[KDS-超时播报诊断] 超时条数变化"_s,
                  Json{{"outTimeSum", overdue.size()},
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
        it = overdue.contains(*it) ? std::next(it) : m_announcedTimeoutIds.erase(it);
    if (fresh.isEmpty())
        return;
    const std::optional<KdsLine> line = overdue.mostOverdue(fresh);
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
        return m_times.minutesSince(created, now, false);
    }));
}

} // namespace kds
