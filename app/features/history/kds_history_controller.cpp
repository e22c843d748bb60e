#include "features/history/kds_history_controller.h"

#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_shopping_service.h"
#include "engine/orders/kds_state_notifier.h"
#include "features/shared/board/kds_board_visit.h"
#include "features/shared/cards/kds_card_visuals.h"
#include "merrow/utils/clock.h"
#include "merrow/utils/format_quantity.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString historyQty(double qty)
{
    return u"x"_s + merrow::formatQuantity(qty);
}

} // namespace

KdsHistoryController::KdsHistoryController(Deps deps, QObject *parent)
    : QObject(parent)
    , m(std::move(deps))
{
    onPublish(
        this, [this] { rebuild(); }, m.config, m.state, m.tools.texts);
    // New category pages mean new orders: the served pages are brought up to date with them.
    connect(&m.state, &KdsStateNotifier::changed, this, [this] {
        const void *pages = state().showPagingCateList.constData();
        if (pages != m_lastCategoryPages) {
            m_lastCategoryPages = pages;
            m.shopping.refreshOutPagingData();
        }
    });
    m_lastCategoryPages = state().showPagingCateList.constData();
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

void KdsHistoryController::start()
{
    // After the first frame: the served pages as of the current orders.
    m.shopping.refreshOutPagingData();
}

void KdsHistoryController::back()
{
    if (m.tools.router.canPop())
        m.tools.router.pop();
    else
        m.tools.router.go(routes::kdsHome);
}

void KdsHistoryController::rebuild()
{
    const QList<KdsHistoryRow> rows = kdsHistoryOutItems(config(), state(), grouping());
    // The rows carry the cashier's stamps: they are compared with the cashier's clock.
    const qint64 cashierNow = m.clock.nowMs() + state().differenceTime;
    m_filtered = kdsHistoryApplySearch(kdsHistoryFilterByRange(rows, m_range, cashierNow), m_keyword);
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

QVariantMap KdsHistoryController::texts() const
{
    const KdsLocalizations &t = m.tools.texts.current();
    return {{u"title"_s, t.text(tk::out_history)},          {u"back"_s, t.text(tk::back_tooltip)},
            {u"searchHint"_s, u"搜索商品 / 桌台 / 订单"_s}, {u"clear"_s, u"清除"_s},
            {u"empty"_s, t.text(tk::no_out_history)},       {u"selectAll"_s, t.text(tk::select_all_none)},
            {u"batch"_s, t.text(tk::batch_resume)},         {u"reprint"_s, t.text(tk::reprint)},
            {u"call"_s, t.text(tk::call_number)},           {u"complete"_s, t.text(tk::complete)},
            {u"undo"_s, t.text(tk::resume_title)},          {u"refresh"_s, t.text(tk::refresh)}};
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

QVariantMap KdsHistoryController::lineView(const KdsLine &line) const
{
    const KdsLocalizations &t = m.tools.texts.current();
    const QString id = line->id.value_or(QString());
    return {{u"id"_s, id},
            {u"name"_s, line->itemName.value_or(QString())},
            {u"qtyText"_s, historyQty(line->crossoutNum)},
            {u"ticked"_s, line->id && m_selection.tickedIds.contains(id)},
            {u"canTick"_s, bool(line->id)},
            {u"label"_s, m.shopping.getTableName(*line, t)},
            {u"wait"_s, kdsWaitBadge(config(), t, *line, m.clock.nowMs()).toVariant()},
            {u"time"_s, kdsTimeText(config(), line->lastUpdateTime, line->outTimeFlag).toVariant()}};
}

QVariantMap KdsHistoryController::cardOf(const KdsHistoryRow &row, int index) const
{
    const KdsLocalizations &t = m.tools.texts.current();
    const QString chosenKey = m_selection.chosen ? kdsHistoryRowKey(*m_selection.chosen) : QString();
    const bool chosen = m_selection.chosen && m_selection.chosen->index() == row.index() && !chosenKey.isEmpty()
        && kdsHistoryRowKey(row) == chosenKey;
    if (const auto *line = std::get_if<KdsLine>(&row)) {
        QVariantMap card = lineView(*line);
        card.insert(u"kind"_s, u"line"_s);
        card.insert(u"index"_s, index);
        return card;
    }
    if (const auto *dish = std::get_if<Shared<KdsSplitDish>>(&row)) {
        const KdsSplitDish &d = **dish;
        return {{u"kind"_s, u"dish"_s},
                {u"index"_s, index},
                {u"name"_s, d.itemName},
                {u"qtyText"_s, merrow::formatQuantity(d.crossoutNum)},
                {u"showQty"_s, d.crossoutNum > 0},
                {u"chosen"_s, chosen}};
    }
    const bool isTable = std::holds_alternative<SalesTable>(row);
    QString title;
    std::optional<QString> created;
    int count = 0;
    if (isTable) {
        const SalesTable &table = std::get<SalesTable>(row);
        title = table.tableName;
        created = table.createdTime;
        count = split() ? kdsHistoryDishCount(table) : int(table.outSalesDetailList.size());
    } else {
        const Salesh &order = std::get<Salesh>(row);
        title = order.salesNo ? *order.salesNo : order.id.value_or(QString());
        created = order.createdTime;
        count = int(order.outSalesDetailList.size());
    }
    QVariantMap card{{u"index"_s, index},
                     {u"title"_s, title},
                     {u"countText"_s, t.format(tk::history_dish_count, QString::number(count))}};
    if (split()) {
        card.insert(u"kind"_s, u"compact"_s);
        card.insert(u"chosen"_s, chosen);
        card.insert(u"time"_s, kdsTimeText(config(), created, 0).toVariant());
        return card;
    }
    QVariantList lines;
    for (const KdsLine &line : kdsHistoryServedLines(row))
        lines.append(lineView(line));
    card.insert(u"kind"_s, u"full"_s);
    card.insert(u"lines"_s, lines);
    return card;
}

void KdsHistoryController::buildViews()
{
    const int size = kdsHistoryPageSize(config(), grouping());
    const qsizetype from = qsizetype(m_page) * size;
    QVariantList cards;
    for (qsizetype i = from; i < std::min<qsizetype>(from + size, m_filtered.size()); ++i)
        cards.append(cardOf(m_filtered.at(i), int(i - from)));
    QVariantList sideLines;
    if (split())
        for (const KdsLine &line : std::as_const(m_groupLines))
            sideLines.append(lineView(line));
    const QString kind = cardKind();
    if (cards != m_cards || sideLines != m_sideLines || kind != m_shownKind) {
        m_cards = std::move(cards);
        m_sideLines = std::move(sideLines);
        m_shownKind = kind;
        Q_EMIT cardsChanged();
    }
    Q_EMIT changed();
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
    return m.tools.texts.current().format(tk::history_dish_count, QString::number(m_groupLines.size()));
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
    m.state.updateShowItemOutMode(DisplayItemMode(mode));
    m_page = 0;
    m_selection = {};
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
