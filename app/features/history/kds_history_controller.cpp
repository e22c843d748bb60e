#include "features/history/kds_history_controller.h"

#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "core/ui/signal_if_changed.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_display.h"
#include "engine/state/kds_state_notifier.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "features/board_kit/cards/kds_card_visuals.h"
#include "merrow/utils/clock.h"
#include "merrow/utils/format_quantity.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString historyQty(double qty)
{
    return u"x"_s + merrow::formatQuantity(qty);
}

// The roles of a served line's row (a full card's rows and the side panel).
QList<KeyedRole<KdsHistoryLineView>> historyLineRoles()
{
    using V = KdsHistoryLineView;
    return {
        keyedRole("lineId", &V::id),
        keyedRole("name", &V::name),
        keyedRole("lineQty", &V::qtyText),
        keyedRole("ticked", &V::ticked),
        keyedRole("canTick", &V::canTick),
        keyedRole("label", &V::label),
        // The wait badge as three plain roles: a page turn changes its text, seldom its colour or whether it
        // shows, and a row takes only what changed (no map made into a script object for each row).
        keyedRole<V>("waitShown", [](const V &v) { return v.wait.visible; }),
        keyedRole<V>("waitText", [](const V &v) { return v.wait.text; }),
        keyedRole<V>("waitColor", [](const V &v) { return v.wait.color; }),
        keyedRole<V>("time", &V::time, [](const KdsTimeTextView &t) { return t.toVariant(); }),
    };
}

// The roles of a card: a line card's are those of its line's row (but for the time, which a line card does not
// show and a compact card shows its own); rowModel: the model of a full card's rows, by card key.
QList<KeyedRole<KdsHistoryCardView>> historyCardRoles(std::function<QObject *(const QString &)> rowModel)
{
    using V = KdsHistoryCardView;
    QList<KeyedRole<V>> roles;
    for (KeyedRole<KdsHistoryLineView> &role : historyLineRoles()) {
        if (role.name != "time")
            roles.append({role.name, [value = role.value](const V &v) { return value(v.line); },
                          [same = role.same](const V &a, const V &b) { return same(a.line, b.line); }});
    }
    roles += {
        keyedRole("title", &V::title),
        keyedRole("qtyText", &V::qtyText),
        keyedRole("showQty", &V::showQty),
        keyedRole("chosen", &V::chosen),
        keyedRole("countText", &V::countText),
        keyedRole<V>("time", &V::time, [](const KdsTimeTextView &t) { return t.toVariant(); }),
        keyedRole<V>("lineCount", [](const V &v) { return int(v.lines.size()); }),
        // One model per card key for the card's life: the role never changes, the rows update in place.
        {"lines", [rowModel](const V &v) { return QVariant::fromValue(rowModel(v.key)); },
         [](const V &, const V &) { return true; }},
    };
    return roles;
}

// "1 dish", "3 dishes": the singular form for exactly one.
QString dishCountText(const KdsLocalizations &t, qsizetype count)
{
    return t.format(count == 1 ? tk::history_dish_count_one : tk::history_dish_count, QString::number(count));
}

} // namespace

KdsHistoryController::KdsHistoryController(Deps deps, QObject *parent)
    : QObject(parent)
    , m(std::move(deps))
    , m_rowModels(&historyLineRoles, &KdsHistoryLineView::place, this)
    , m_cards(std::make_unique<KeyedListModel<KdsHistoryCardView>>(
          historyCardRoles([this](const QString &key) -> QObject * { return m_rowModels.of(key); }),
          &KdsHistoryCardView::key))
    , m_sideLines(std::make_unique<KeyedListModel<KdsHistoryLineView>>(historyLineRoles(), &KdsHistoryLineView::id))
{
    // One rebuild per publish of what the history shows: the served pages, the orders its labels read, the
    // grouping and refresh flag, and the cashier's clock its time range reads; the printer lists leave it.
    onPublish(
        this,
        [this] {
            m_read.reset();
            rebuild();
        },
        KdsStateSlices{m.state,
                       KdsStateSlice::pages | KdsStateSlice::orders | KdsStateSlice::boardUi | KdsStateSlice::session},
        m.config, m.tools.texts);
    rebuild();
}

KdsHistoryController::~KdsHistoryController() = default;

const KdsConfig &KdsHistoryController::config() const
{
    return m.config.state();
}

const KdsState &KdsHistoryController::state() const
{
    return m.state.state();
}

DisplayItemMode KdsHistoryController::grouping() const
{
    return state().showItemOutMode;
}

void KdsHistoryController::back()
{
    if (m.tools.router.canPop())
        m.tools.router.pop();
    else
        m.tools.router.go(routes::kdsHome);
}

QList<KdsHistoryRow> KdsHistoryController::filterRows()
{
    if (!m_read || m_read->grouping != grouping() || m_read->split != split())
        m_read = ReadRows{.grouping = grouping(),
                          .split = split(),
                          .rows = kdsHistoryOutItems(config(), state(), grouping()),
                          .times = {},
                          .timed = false};
    if (m_range && !m_read->timed) {
        // Bounded: a display left on the history for days forgets old stamps now and then.
        if (m_times.size() > 50'000)
            m_times.clear();
        m_read->times = kdsHistoryRowTimes(m_read->rows, &m_times);
        m_read->timed = true;
    }
    // The rows carry the cashier's stamps: they are compared with the cashier's clock.
    const qint64 cashierNow = m.clock.nowMs() + state().differenceTime;
    return kdsHistoryApplySearch(kdsHistoryFilterByRange(m_read->rows, m_read->times, m_range, cashierNow), m_keyword);
}

void KdsHistoryController::rebuild()
{
    m_filtered = filterRows();
    m_groupLines = kdsHistoryGroupLines(config(), m_filtered, m_selection);
    clampPage();
    m_cellRatio = kdsBoardGridRatio(u"history"_s, m_gridWidth, m_gridHeight, kdsHistoryColumns(config(), grouping()),
                                    kdsHistoryGridRows(config(), grouping()), config().debugMode, m_lastLayoutLine);
    buildViews();
}

void KdsHistoryController::clampPage()
{
    m_page = std::clamp(m_page, 0, pageCount() - 1);
}

int KdsHistoryController::pageCount() const
{
    const int size = kdsHistoryPageSize(config(), grouping());
    return std::max<int>(1, int((m_filtered.size() + size - 1) / size));
}

// --- view ---

void KdsHistoryTexts::reload(const KdsLocalizations &t)
{
    title = t.text(tk::out_history);
    back = t.text(tk::back_tooltip);
    searchHint = u"搜索商品 / 桌台 / 订单"_s;
    clear = u"清除"_s;
    empty = t.text(tk::no_out_history);
    selectAll = t.text(tk::select_all_none);
    batch = t.text(tk::batch_resume);
    reprint = t.text(tk::reprint);
    call = t.text(tk::call_number);
    complete = t.text(tk::complete);
    undo = t.text(tk::resume_title);
    refresh = t.text(tk::refresh);
}

bool KdsHistoryController::split() const
{
    return config().outModelType == OutModelType::split;
}

bool KdsHistoryController::dark() const
{
    return config().bgBlack;
}

int KdsHistoryController::nameFontSize() const
{
    return config().dishFontsize ? 12 : 14;
}

int KdsHistoryController::rowNameFontSize() const
{
    return config().dishFontsize ? 11 : 12;
}

QVariantList KdsHistoryController::groupingTabs() const
{
    const KdsLocalizations &t = m.tools.texts.current();
    return {QVariantMap{{u"label"_s, t.text(tk::kds_display_by_item)}, {u"mode"_s, int(DisplayItemMode::byDish)}},
            QVariantMap{{u"label"_s, t.text(tk::kds_display_by_table)}, {u"mode"_s, int(DisplayItemMode::byTable)}},
            QVariantMap{{u"label"_s, t.text(tk::kds_display_by_order)}, {u"mode"_s, int(DisplayItemMode::byOrder)}}};
}

int KdsHistoryController::groupingIndex() const
{
    return int(grouping());
}

QVariantList KdsHistoryController::rangeChips() const
{
    const KdsLocalizations &t = m.tools.texts.current();
    QVariantList chips;
    for (const std::optional<int> &range : kdsHistoryRanges())
        chips.append(
            QVariantMap{{u"label"_s, range ? QString(QString::number(*range) + t.text(tk::min)) : t.text(tk::all)},
                        {u"selected"_s, range == m_range}});
    return chips;
}

int KdsHistoryController::columns() const
{
    return std::max(1, kdsHistoryColumns(config(), grouping()));
}

int KdsHistoryController::rows() const
{
    return std::max(1, kdsHistoryGridRows(config(), grouping()));
}

KdsHistoryLineView KdsHistoryController::lineView(const KdsLine &line, bool withTime) const
{
    const KdsLocalizations &t = m.tools.texts.current();
    const QString id = line->id.value_or(QString());
    return {.id = id,
            .name = line->itemName.value_or(QString()),
            .qtyText = historyQty(line->crossoutNum),
            .ticked = line->id && m_selection.tickedIds.contains(id),
            .canTick = bool(line->id),
            .label = m.display.getTableName(*line, t),
            .wait = kdsWaitBadge(config(), t, *line, m.clock.nowMs()),
            .time = withTime ? kdsTimeText(config(), line->lastUpdateTime, line->outTimeFlag) : KdsTimeTextView{},
            .place = {}};
}

KdsHistoryCardView KdsHistoryController::cardOf(const KdsHistoryRow &row, int slot) const
{
    const KdsLocalizations &t = m.tools.texts.current();
    KdsHistoryCardView card;
    // The grouping is part of the key: a table and an order of the same id are different cards.
    card.key = QString::number(int(grouping())) + u':' + kdsHistoryRowKey(row);
    const QString chosenKey = m_selection.chosen ? kdsHistoryRowKey(*m_selection.chosen) : QString();
    card.chosen = m_selection.chosen && m_selection.chosen->index() == row.index() && !chosenKey.isEmpty()
        && kdsHistoryRowKey(row) == chosenKey;
    if (const auto *line = std::get_if<KdsLine>(&row)) {
        card.line = lineView(*line);
        return card;
    }
    if (const auto *dish = std::get_if<Shared<KdsSplitDish>>(&row)) {
        const KdsSplitDish &d = **dish;
        card.title = d.itemName;
        card.qtyText = merrow::formatQuantity(d.crossoutNum);
        card.showQty = d.crossoutNum > 0;
        return card;
    }
    std::optional<QString> created;
    int count = 0;
    if (const auto *shared = std::get_if<Shared<SalesTable>>(&row)) {
        const SalesTable &table = **shared;
        card.title = table.tableName;
        created = table.createdTime;
        count = split() ? kdsHistoryDishCount(table) : int(table.outSalesDetailList.size());
    } else {
        const Salesh &order = *std::get<Shared<Salesh>>(row);
        card.title = order.salesNo ? *order.salesNo : order.id.value_or(QString());
        created = order.createdTime;
        count = int(order.outSalesDetailList.size());
    }
    card.countText = dishCountText(t, count);
    if (split()) {
        card.time = kdsTimeText(config(), created, 0);
        return card;
    }
    // A full card is known by its place on the page: a page turn or a filter gives the card there a new
    // title and new rows in place, rather than a new card whose list of rows is made anew.
    card.key = QString::number(int(grouping())) + u"#"_s + QString::number(slot);
    for (const KdsLine &line : kdsHistoryServedLines(row)) {
        KdsHistoryLineView view = lineView(line);
        view.place = QString::number(card.lines.size());
        card.lines.append(std::move(view));
    }
    return card;
}

void KdsHistoryController::buildViews()
{
    const int size = kdsHistoryPageSize(config(), grouping());
    const qsizetype from = qsizetype(m_page) * size;
    QList<KdsHistoryCardView> cards;
    for (qsizetype i = from; i < std::min<qsizetype>(from + size, m_filtered.size()); ++i)
        cards.append(cardOf(m_filtered.at(i), int(i - from)));
    QList<KdsHistoryLineView> sideLines;
    if (split())
        for (const KdsLine &line : std::as_const(m_groupLines))
            sideLines.append(lineView(line, true));
    if (const QString kind = cardKind(); kind != m_shownKind) {
        // The grid of the old kind lets go of its cards before the grid of the new kind takes the model.
        m_cards->setRows({});
        m_shownKind = kind;
        Q_EMIT cardKindChanged();
    }
    m_rowModels.setRows(cards, &KdsHistoryCardView::key, &KdsHistoryCardView::lines);
    m_cards->setRows(std::move(cards));
    m_sideLines->setRows(std::move(sideLines));
    tellChanges();
}

void KdsHistoryController::tellChanges()
{
    signalIfChanged(this, &KdsHistoryController::lookChanged, m_shownLook);
    signalIfChanged(this, &KdsHistoryController::chipsChanged, m_shownChips);
    signalIfChanged(this, &KdsHistoryController::changed, m_shownValues);
}

QString KdsHistoryController::cardKind() const
{
    if (grouping() == DisplayItemMode::byDish)
        return split() ? u"dish"_s : u"line"_s;
    return split() ? u"compact"_s : u"full"_s;
}

QString KdsHistoryController::sideHeader() const
{
    if (m_groupLines.isEmpty())
        return {};
    return dishCountText(m.tools.texts.current(), m_groupLines.size());
}

bool KdsHistoryController::batchEnabled() const
{
    return !kdsHistoryBatchTargets(m_groupLines, m_selection.tickedIds).isEmpty();
}

QString KdsHistoryController::pageText() const
{
    return QString::number(m_page + 1) + u" / "_s + QString::number(pageCount());
}

bool KdsHistoryController::lineCall() const
{
    return config().isOpenCallbyitem;
}

bool KdsHistoryController::lineComplete() const
{
    return !split();
}

bool KdsHistoryController::cardCall() const
{
    return config().isOpenCallbybatch;
}

bool KdsHistoryController::refreshing() const
{
    return state().isRefreshing;
}

// --- the screen's own state ---

void KdsHistoryController::chooseGrouping(int mode)
{
    if (mode < 0 || mode > int(DisplayItemMode::byOrder))
        return;
    m_page = 0;
    m_selection = {};
    // A new grouping is published, and its publish rebuilds the history once; the same grouping publishes
    // nothing.
    if (DisplayItemMode(mode) != grouping())
        m.state.updateShowItemOutMode(DisplayItemMode(mode));
    else
        rebuild();
}

void KdsHistoryController::chooseRange(int index)
{
    if (index < 0 || index >= kdsHistoryRanges().size())
        return;
    m_range = kdsHistoryRanges().at(index);
    m_page = 0;
    m_selection.tickedIds.clear();
    rebuild();
}

void KdsHistoryController::setKeyword(const QString &text)
{
    if (text == m_keyword)
        return;
    m_keyword = text;
    m_page = 0;
    rebuild();
}

void KdsHistoryController::clearKeyword()
{
    m_keyword.clear();
    m_page = 0;
    rebuild();
}

void KdsHistoryController::previousPage()
{
    if (!canPrevious())
        return;
    --m_page;
    buildViews();
}

void KdsHistoryController::nextPage()
{
    if (!canNext())
        return;
    ++m_page;
    buildViews();
}

void KdsHistoryController::setGridSize(double width, double height)
{
    if (qFuzzyCompare(width + 1, m_gridWidth + 1) && qFuzzyCompare(height + 1, m_gridHeight + 1))
        return;
    m_gridWidth = width;
    m_gridHeight = height;
    rebuild();
}

void KdsHistoryController::toggleLine(const QString &id)
{
    if (id.isEmpty())
        return;
    if (!m_selection.tickedIds.remove(id))
        m_selection.tickedIds.insert(id);
    buildViews();
}

void KdsHistoryController::toggleSelectAll()
{
    kdsHistoryToggleAll(m_selection.tickedIds, m_groupLines);
    buildViews();
}

std::optional<KdsHistoryRow> KdsHistoryController::cardAt(int index) const
{
    const qsizetype at = qsizetype(m_page) * kdsHistoryPageSize(config(), grouping()) + index;
    if (index < 0 || at >= m_filtered.size())
        return std::nullopt;
    return m_filtered.at(at);
}

void KdsHistoryController::chooseCard(int index)
{
    const std::optional<KdsHistoryRow> row = cardAt(index);
    if (!row || !split())
        return;
    m_selection.chosen = *row;
    m_selection.tickedIds.clear();
    rebuild();
}

std::optional<SalesDetail> KdsHistoryController::lineById(const QString &id) const
{
    // Looked up at the tap, not indexed at every rebuild: a tap is rare, a rebuild follows every push.
    const auto find = [&](const QList<KdsLine> &lines) -> std::optional<SalesDetail> {
        for (const KdsLine &line : lines)
            if (line->id == id)
                return *line;
        return std::nullopt;
    };
    if (std::optional<SalesDetail> line = find(m_groupLines))
        return line;
    for (const KdsHistoryRow &row : std::as_const(m_filtered))
        if (std::optional<SalesDetail> line = find(kdsHistoryServedLines(row)))
            return line;
    return std::nullopt;
}

} // namespace kds
