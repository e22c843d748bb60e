/*
 * Runs the split board: a paged grid of dishes, tables or orders beside a panel with the lines of
 * the selected tile. Taps, ticks and typed quantities change the selection in m_sel, and rebuild()
 * derives chips, tiles and panel rows from it, the engine state and the settings. An engine
 * publish runs recheck() before rebuild(), so the selection is matched to the new data before it
 * is drawn. Building the grid also refills the maps from tile key to record, through which taps
 * find their record. Actions that send requests run as coroutines under a key in m_busy.
 */
#include "features/split/kds_split_board_controller.h"

#include "core/l10n/kds_localizations.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_engine_text.h"
#include "engine/state/kds_state_notifier.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "merrow/utils/clock.h"
#include "merrow/utils/format_quantity.h"
#include "records/kds_grid_adaptive.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// A missing tag becomes an empty map, so the role holds a map either way.
QVariantMap splitTagOf(const std::optional<KdsTagView> &tag)
{
    return tag ? tag->toVariant() : QVariantMap();
}

// Pairs each role name with the view member it reads; the tags are converted to a variant list on
// the way. The compiler checks the member but not the string, so a misspelt role name builds
// without complaint.
QList<KeyedRole<KdsSplitDishTileView>> splitDishRoles()
{
    using V = KdsSplitDishTileView;
    return {
        keyedRole("key", &V::key),
        keyedRole("background", &V::background),
        keyedRole("border", &V::border),
        keyedRole("borderWidth", &V::borderWidth),
        keyedRole<V>("tags", [](const V &v) { return kdsVariantList(v.tags); }),
        keyedRole("markFontSize", &V::markFontSize),
        keyedRole("qtyText", &V::qtyText),
        keyedRole("qtyFontSize", &V::qtyFontSize),
        keyedRole("qtyColor", &V::qtyColor),
        keyedRole("waitingText", &V::waitingText),
        keyedRole("delivery", &V::delivery),
        keyedRole("giftPrefix", &V::giftPrefix),
        keyedRole("name", &V::name),
        keyedRole("nameColor", &V::nameColor),
        keyedRole("nameFontSize", &V::nameFontSize),
        keyedRole("bigQtyText", &V::bigQtyText),
        keyedRole("bigQtyFontSize", &V::bigQtyFontSize),
    };
}

// Table and order cards share this one model, with isTable telling them apart. The nested frame is
// flattened into three roles, and optional tags pass through splitTagOf.
QList<KeyedRole<KdsGroupCardView>> splitGroupRoles()
{
    using V = KdsGroupCardView;
    return {
        keyedRole("key", &V::key),
        keyedRole("isTable", &V::isTable),
        keyedRole("selected", &V::selected),
        keyedRole<V>("border", [](const V &v) { return v.frame.border; }),
        keyedRole<V>("borderWidth", [](const V &v) { return v.frame.borderWidth; }),
        keyedRole<V>("background", [](const V &v) { return v.frame.background; }),
        keyedRole<V>("typeTag", [](const V &v) { return splitTagOf(v.typeTag); }),
        keyedRole("title", &V::title),
        keyedRole("titleColor", &V::titleColor),
        keyedRole("titleFontSize", &V::titleFontSize),
        keyedRole<V>("tags", [](const V &v) { return kdsVariantList(v.tags); }),
        keyedRole("hasTime", &V::hasTime),
        keyedRole("timeText", &V::timeText),
        keyedRole("timeColor", &V::timeColor),
        keyedRole("timeFontSize", &V::timeFontSize),
        keyedRole<V>("countBadge", [](const V &v) { return splitTagOf(v.countBadge); }),
        keyedRole<V>("areaChip", [](const V &v) { return splitTagOf(v.areaChip); }),
        keyedRole<V>("channels", [](const V &v) { return kdsVariantList(v.channels); }),
    };
}

// The border member is published here as "borderColor", while the two tile models call theirs
// "border", so the names cannot be swapped between delegates.
QList<KeyedRole<KdsSplitLineView>> splitLineRoles()
{
    using V = KdsSplitLineView;
    return {
        keyedRole("key", &V::key),
        keyedRole("ticked", &V::ticked),
        keyedRole("overdue", &V::overdue),
        keyedRole("background", &V::background),
        keyedRole("borderColor", &V::border),
        keyedRole("borderWidth", &V::borderWidth),
        keyedRole("fontSize", &V::fontSize),
        keyedRole("clockText", &V::clockText),
        keyedRole("waitText", &V::waitText),
        keyedRole("waitColor", &V::waitColor),
        keyedRole("tableLabel", &V::tableLabel),
        keyedRole("qtyText", &V::qtyText),
        keyedRole("qtyColor", &V::qtyColor),
        keyedRole<V>("tags", [](const V &v) { return kdsVariantList(v.tags); }),
        keyedRole("markFontSize", &V::markFontSize),
        keyedRole("marks", &V::marks),
        keyedRole("marksColor", &V::marksColor),
        keyedRole("name", &V::name),
        keyedRole("specsText", &V::specsText),
        keyedRole("packText", &V::packText),
        keyedRole<V>("channel", [](const V &v) { return splitTagOf(v.channel); }),
        keyedRole("addText", &V::addText),
        keyedRole("attrText", &V::attrText),
        keyedRole("remarkText", &V::remarkText),
        keyedRole("fieldText", &V::fieldText),
        keyedRole("maxValue", &V::maxValue),
        keyedRole("allowDecimal", &V::allowDecimal),
        keyedRole("showAction", &V::showAction),
        keyedRole("actionLabel", &V::actionLabel),
        keyedRole("actionColor", &V::actionColor),
        keyedRole("greenTip", &V::greenTip),
    };
}

// The prefixes keep ids and names apart: spuId "12" gives "spu:12" and a dish named "12" without
// an id gives "name:12". An empty spuId counts as none, and dishes without one are told apart by
// name alone.
QString splitDishKey(const KdsSplitDish &dish)
{
    return dish.spuId && !dish.spuId->isEmpty() ? u"spu:"_s + *dish.spuId : u"name:"_s + dish.itemName;
}

} // namespace

// Wires the board to the session and draws it once. The subscriptions only report later changes,
// so the first recheck() and rebuild() are made by hand at the end, after makeStatus is set,
// because the stage they draw depends on it.
KdsSplitBoardController::KdsSplitBoardController(BoardSession session, AppDrawerController *drawer, QObject *parent)
    : QObject(parent)
    , m_tools(session.tools)
    , m_config(session.config)
    , m_state(session.state)
    , m_display(session.display)
    , m_loads(session.loads)
    , m_writes(session.writes)
    , m_clock(session.clock)
    , m_actions(std::make_shared<KdsBoardActions>(
          KdsBoardActions::Deps{session.writes, session.loads, session.display, session.state, session.config,
                                session.tools.dialogs, session.tools.texts, session.clock}))
    , m_busy(new KdsBusyKeys(session.tools.errors, this))
    , m_dishTiles(std::make_unique<KeyedListModel<KdsSplitDishTileView>>(splitDishRoles(), &KdsSplitDishTileView::key))
    , m_groupTiles(std::make_unique<KeyedListModel<KdsGroupCardView>>(splitGroupRoles(), &KdsGroupCardView::key))
    , m_lines(std::make_unique<KeyedListModel<KdsSplitLineView>>(splitLineRoles(), &KdsSplitLineView::key))
    , m_guard(new KdsConnectionGuardController(session.tools, session.connection, session.state, this))
    , m_drawer(drawer)
    , m_visit(this, u"split"_s, session)
{
    // As a QObject child the drawer is deleted together with the board.
    if (m_drawer)
        m_drawer->setParent(this);
    // A failure that comes back after the board has gone is only logged.
    m_actions->setShownCheck([self = QPointer<KdsSplitBoardController>(this)] { return !self.isNull(); });
    connect(m_busy, &KdsBusyKeys::changed, this, &KdsSplitBoardController::busyChanged);
    // The stage is taken once, when the board opens; later changes of the settings leave it.
    m_sel.makeStatus = kdsSplitInitialMakeStatus(session.config.state());
    // A first value until the view reports its own through setScreenWidth(). primaryScreen() is
    // null when no screen is attached, and the width then keeps its initial value.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        m_screenWidth = primary->size().width();
    // Engine data and settings are watched separately: new pages, orders or board state may
    // outdate the selection and need a recheck, while a change of settings or texts just redraws.
    onPublish(
        this, [this] { onStateChanged(); },
        KdsStateSlices{session.state, KdsStateSlice::pages | KdsStateSlice::orders | KdsStateSlice::boardUi});
    onPublish(
        this, [this] { rebuild(); }, session.config, session.tools.texts);
    recheck();
    rebuild();
}

KdsSplitBoardController::~KdsSplitBoardController() = default;

// The board becomes the bar's parent and so deletes it in the end. Null only clears the pointer; a
// bar set earlier is not deleted here.
void KdsSplitBoardController::setTopBar(KdsTopBarController *bar)
{
    m_topBar = bar;
    if (bar)
        bar->setParent(this);
}

// The mode is kept in the engine state and not in m_sel, so it can change through a publish as
// well as through setViewMode().
DisplayItemMode KdsSplitBoardController::mode() const
{
    return m_state.state().showItemMode;
}

int KdsSplitBoardController::viewMode() const
{
    return int(mode());
}

// Either setting is enough. It decides whether the takeout and dish status chips can appear, and
// it is the flag given to the inspector for a line.
bool KdsSplitBoardController::isTwoStage() const
{
    const KdsConfig &c = m_config.state();
    return c.isStand || c.isProduction;
}

// Only makeStatus is stored; the stage is worked out anew on each call, so a changed setting takes
// effect at the next write or redraw without anything to invalidate.
KdsSplitStage KdsSplitBoardController::stage() const
{
    return KdsSplitStage::of(m_config.state(), m_sel.makeStatus);
}

bool KdsSplitBoardController::dark() const
{
    return m_config.state().bgBlack;
}

QColor KdsSplitBoardController::barColor() const
{
    return RowPalette{dark()}.barBg();
}

// Comes from the same KdsSplitGrid::of as the page size in buildGrid(), so the layout and the
// number of tiles per page cannot drift apart.
int KdsSplitBoardController::columns() const
{
    return KdsSplitGrid::of(m_config.state()).columns;
}

int KdsSplitBoardController::rows() const
{
    return KdsSplitGrid::of(m_config.state()).rows;
}

void KdsSplitBoardController::onStateChanged()
{
    recheck();
    rebuild();
}

// Uses the same stage view and translated "all" label as the tap functions, so a selection is
// rechecked on the terms on which it was made.
void KdsSplitBoardController::recheck()
{
    kdsSplitRecheck(m_sel, m_state.state(), makingView(), m_tools.texts.current().text(tk::all));
}

// The single redraw path. Chips come first because buildChips() may correct the category or area
// index that buildGrid() then reads. The change signal comes last, when the values it compares are
// complete.
void KdsSplitBoardController::rebuild()
{
    const KdsConfig &c = m_config.state();
    const KdsSplitStage st = stage();
    // Holds one reading of the clock, so the table or order cards of a pass are all timed against
    // the same instant.
    const KdsCardContext ctx{c, m_tools.texts.current(), st.making(), m_sel.makeStatus, m_clock.nowMs(), false};
    buildChips();
    buildGrid(ctx);
    buildPanel();
    updateAspect();
    m_colours->setDark(c.bgBlack);
    signalIfChanged(this, &KdsSplitBoardController::changed, m_shownValues);
}

// Lists the records of the current mode, lets kdsSplitPaging settle the page, and builds views for
// that page alone. Each tile's record is stored under the key its view carries, which is how
// tapTile() and the inspector get from a tile back to the data.
void KdsSplitBoardController::buildGrid(const KdsCardContext &ctx)
{
    const KdsState &s = m_state.state();
    const KdsLocalizations &t = ctx.texts;
    const bool making = ctx.makeMode;
    const int pageSize = KdsSplitGrid::of(ctx.config).pageSize();
    // Emptied in every mode: tapTile() tries dishes, then tables, then orders, so an entry left
    // from another mode would answer for a tile that is no longer shown.
    m_dishes.clear();
    m_tables.clear();
    m_orders.clear();
    QList<KdsSplitDishTileView> dishTiles;
    QList<KdsGroupCardView> groupTiles;
    KdsSplitPaging paging;
    switch (mode()) {
    case DisplayItemMode::byDish: {
        const QList<Shared<KdsSplitDish>> list = kdsSplitDishList(s, m_sel.cateIndex, making);
        // The loop below runs from first to first + count. With first 12 and count 5 it covers
        // positions 12 to 16, so paging must keep that range inside the list.
        paging = kdsSplitPaging(int(list.size()), pageSize, m_sel.page);
        // The empty text tells two cases apart: the chosen category exists but has no dishes, or
        // no category could be found at all.
        m_emptyText = t.text(kdsSplitCategory(s, m_sel.cateIndex) ? tk::kds_empty_no_dishes : tk::kds_empty_no_orders);
        const QString selectedId = m_sel.selectedSpu ? kdsSplitSpuId(*m_sel.selectedSpu) : QString();
        for (int i = paging.first; i < paging.first + paging.count; ++i) {
            const KdsSplitDish &dish = *list.at(i);
            // Without the emptiness test, a dish with an empty id would match the empty string
            // that stands for no selection and be drawn as selected.
            const bool selected = !selectedId.isEmpty() && kdsSplitSpuId(dish) == selectedId;
            const QString key = splitDishKey(dish);
            m_dishes.insert(key, dish);
            dishTiles.append(kdsSplitDishTile({ctx.config, t, making, selected}, dish, key));
        }
        m_empty = list.isEmpty();
        break;
    }
    case DisplayItemMode::byTable: {
        const QList<SalesTable> list = kdsSplitTableList(s, m_sel.areaIndex, making);
        paging = kdsSplitPaging(int(list.size()), pageSize, m_sel.page);
        m_emptyText = t.text(kdsSplitResolveArea(s, m_sel.areaIndex) ? tk::kds_empty_no_tables : tk::kds_empty_no_area);
        const QString selectedId = m_sel.selectedTable ? kdsSplitTableId(*m_sel.selectedTable) : QString();
        for (int i = paging.first; i < paging.first + paging.count; ++i) {
            const SalesTable &table = list.at(i);
            KdsGroupCardOptions options;
            // Testing selectedTable first keeps a table with an empty id from matching the empty
            // selectedId used when nothing is selected.
            options.selected = m_sel.selectedTable && kdsSplitTableId(table) == selectedId;
            // The cards stay compact: the lines and their actions belong to the panel.
            options.showDetails = false;
            options.hasItemActions = false;
            KdsGroupCardView v = kdsTableCard(ctx, table, options);
            m_tables.insert(v.key, table);
            groupTiles.append(std::move(v));
        }
        m_empty = list.isEmpty();
        break;
    }
    case DisplayItemMode::byOrder: {
        const QList<Salesh> list = kdsSplitOrderList(s, making, m_sel.channelFilter);
        paging = kdsSplitPaging(int(list.size()), pageSize, m_sel.page);
        m_emptyText = t.text(tk::kds_empty_no_orders);
        const QString selectedKey = m_sel.selectedSalesh ? kdsSplitOrderKey(*m_sel.selectedSalesh) : QString();
        for (int i = paging.first; i < paging.first + paging.count; ++i) {
            const Salesh &order = list.at(i);
            // The lines are looked up in the state for this order. The card needs them as KdsLine,
            // hence the second list, while the plain records are kept for the panel.
            const QList<SalesDetail> lines = kdsSplitOrderLines(s, order);
            QList<KdsLine> shared;
            for (const SalesDetail &l : lines)
                shared.append(KdsLine(l));
            KdsGroupCardOptions options;
            options.selected = m_sel.selectedSalesh && kdsSplitOrderKey(order) == selectedKey;
            options.showDetails = false;
            options.hasItemActions = false;
            KdsGroupCardView v = kdsOrderCard(ctx, order, shared, options);
            // Order and lines are stored together, so a tap selects the very lines the card was
            // built from.
            m_orders.insert(v.key, {order, lines});
            groupTiles.append(std::move(v));
        }
        m_empty = list.isEmpty();
        break;
    }
    }
    // The corrected page is kept without a further rebuild.
    m_sel.page = paging.page;
    m_visit.setPage(paging.page);
    m_visit.setPages(paging.pages);
    // Both models are set in every mode. The list that the mode did not fill is empty, which
    // removes the tiles left from the previous mode.
    m_dishTiles->setRows(std::move(dishTiles));
    m_groupTiles->setRows(std::move(groupTiles));
}

// Fills the chips of the current mode and, in a two-stage setup, the two filter rows as well. It
// also writes to m_sel: an index that no longer fits its list goes back to 0, so it has to run
// before the grid is built.
void KdsSplitBoardController::buildChips()
{
    const KdsState &s = m_state.state();
    const KdsConfig &c = m_config.state();
    const KdsLocalizations &t = m_tools.texts.current();
    const bool making = makingView();
    m_categoryChips.clear();
    m_areaChips.clear();
    m_channelChips.clear();
    m_channelCodes.clear();
    m_takeoutChips.clear();
    m_dishStatusChips.clear();
    switch (mode()) {
    case DisplayItemMode::byDish:
        // Categories count from 0, so with 5 of them index 4 is the last valid one and 5 falls
        // back to the first.
        if (m_sel.cateIndex >= s.showSplitCateList.size())
            m_sel.cateIndex = 0;
        for (int i = 0; i < s.showSplitCateList.size(); ++i) {
            // The label is cateName, else name, else the "uncategorized" text. A value that is
            // present but empty still counts as present.
            const KdsSplitCategory &cat = s.showSplitCateList.at(i);
            const QString label =
                cat.category.cateName.value_or(cat.category.name.value_or(t.text(tk::kds_uncategorized)));
            m_categoryChips.append(
                kdsChipVariant(label, making ? cat.productionNum : cat.outNum, i == m_sel.cateIndex));
        }
        break;
    case DisplayItemMode::byTable: {
        const QList<KdsSplitArea> &areas = s.showSplitAreaList;
        // Without areas not even the "all" chip is shown, and areaIndex is left alone.
        if (areas.isEmpty())
            break;
        // Here 0 means all areas and area i sits at i + 1, so the test is > and not >=. With 3
        // areas, index 3 is the third area and 4 goes back to 0.
        if (m_sel.areaIndex > areas.size())
            m_sel.areaIndex = 0;
        // The "all" chip shows the sum of the area counts for the current stage: areas with 2 and
        // 3 give 5.
        double total = 0;
        for (const KdsSplitArea &a : areas)
            total += making ? a.productionNum : a.outNum;
        m_areaChips.append(kdsChipVariant(t.text(tk::all), total, m_sel.areaIndex == 0));
        for (int i = 0; i < areas.size(); ++i) {
            const KdsSplitArea &a = areas.at(i);
            const QString label = a.area.areaName.value_or(a.area.name.value_or(t.text(tk::kds_no_area_name)));
            m_areaChips.append(kdsChipVariant(label, making ? a.productionNum : a.outNum, m_sel.areaIndex == i + 1));
        }
        break;
    }
    case DisplayItemMode::byOrder: {
        // A set gives each channel one chip and sorts the codes, so the chips keep their order
        // however the orders arrive. Orders without a channel add none.
        std::set<QString> codes;
        for (const QList<Salesh> &page : s.showSalesOrderList) {
            for (const Salesh &o : page) {
                if (o.channel && !o.channel->isEmpty())
                    codes.insert(*o.channel);
            }
        }
        if (codes.empty())
            break;
        m_channelChips.append(kdsChipVariant(t.text(tk::all), 0, !m_sel.channelFilter));
        for (const QString &code : codes) {
            // A code that channelFromCode does not know still gets a chip, labelled with the code
            // itself, so its orders can be filtered too.
            const std::optional<Channel> channel = channelFromCode(code);
            const QString label = channel ? channelInfo(*channel).label : t.format(tk::kds_channel_fallback, code);
            // Grows in step with the chips but has no entry for "all", so chip i belongs to code i
            // - 1; selectChannel() relies on that shift.
            m_channelCodes.append(code);
            m_channelChips.append(kdsChipVariant(label, 0, m_sel.channelFilter == code));
        }
        break;
    }
    }
    // The breaks above leave only the switch, so this point is reached in every mode, with or
    // without chips of its own.
    if (!isTwoStage())
        return;
    if (c.isSalesTypeFilter)
        m_takeoutChips = KdsTopBarController::takeoutChipsFor(s, t);
    if (c.isDishStatusFilter)
        m_dishStatusChips = KdsTopBarController::dishStatusChipsFor(s, t);
}

// Ticks, totals, line lookups and the batch take their lines from here, so they agree on what the
// panel holds. The result is a copy and stays valid when m_sel changes.
QList<SalesDetail> KdsSplitBoardController::panelLineRecords() const
{
    return kdsSplitPanelLines(m_sel, mode());
}

// Goes through the panel's lines rather than the ticked ids, so an id whose line has left the
// panel is ignored and the result keeps the panel's order. A line without an id cannot be ticked.
QList<SalesDetail> KdsSplitBoardController::tickedLines() const
{
    QList<SalesDetail> out;
    for (const SalesDetail &l : panelLineRecords()) {
        if (l.id && m_sel.checkedIds.contains(*l.id))
            out.append(l);
    }
    return out;
}

// Without a selection the row list stays empty, and setting it clears the panel.
void KdsSplitBoardController::buildPanel()
{
    const KdsConfig &c = m_config.state();
    const KdsLocalizations &t = m_tools.texts.current();
    const KdsSplitLineInput in{c, t, stage(), m_clock.nowMs()};
    QList<KdsSplitLineView> rows;
    if (hasSelection()) {
        for (const SalesDetail &line : panelLineRecords()) {
            const QString id = line.id.value_or(QString());
            // The field shows what kdsSplitSyncTyped returns for the typed text and the line's
            // maximum in this stage, not the raw entry.
            const QString field = kdsSplitSyncTyped(m_sel.qtyInputs, id, kdsSplitMaxInput(line, in.stage.making()));
            rows.append(kdsSplitLine(in, line, !id.isEmpty() && m_sel.checkedIds.contains(id),
                                     m_display.getTableName(line, t), field));
        }
    }
    m_lines->setRows(std::move(rows));
}

bool KdsSplitBoardController::hasSelection() const
{
    return kdsSplitHasSelection(m_sel, mode());
}

QString KdsSplitBoardController::panelHint() const
{
    return m_tools.texts.current().text(tk::kds_empty_panel_hint);
}

QString KdsSplitBoardController::panelIcon() const
{
    switch (mode()) {
    case DisplayItemMode::byDish:
        return u"restaurant_menu"_s;
    case DisplayItemMode::byTable:
        return u"event_seat"_s;
    case DisplayItemMode::byOrder:
        return u"receipt"_s;
    }
    return {};
}

// For an order the first value present wins: showTableName, then tableName, then serialNum. An
// empty string that is present ends the search too.
QString KdsSplitBoardController::panelTitle() const
{
    switch (mode()) {
    case DisplayItemMode::byDish:
        return m_sel.selectedSpu ? m_sel.selectedSpu->itemName : QString();
    case DisplayItemMode::byTable:
        return m_sel.selectedTable ? m_sel.selectedTable->showTableName : QString();
    case DisplayItemMode::byOrder:
        if (!m_sel.selectedSalesh)
            return {};
        for (const std::optional<QString> &v :
             {m_sel.selectedSalesh->showTableName, m_sel.selectedSalesh->tableName, m_sel.selectedSalesh->serialNum}) {
            if (v)
                return *v;
        }
        return {};
    }
    return {};
}

// Adds up the lines' quantities for the current stage: 1.5 and 2 give 3.5. A sum of zero yields an
// empty text rather than "0".
QString KdsSplitBoardController::pendingText() const
{
    double sum = 0;
    for (const SalesDetail &l : panelLineRecords())
        sum += kdsSplitQty(l, makingView());
    return sum > 0 ? merrow::formatQuantity(sum) : QString();
}

// The action strings come back through headerAction() and are matched in runHeaderAction(), so a
// new button needs a branch there as well. Clearing exists only for tables.
QVariantList KdsSplitBoardController::headerButtons() const
{
    const KdsConfig &c = m_config.state();
    const KdsLocalizations &t = m_tools.texts.current();
    QVariantList out;
    const auto button = [&](const QString &action, TextKey label, bool filled) {
        out.append(QVariantMap{{u"action"_s, action}, {u"label"_s, t.text(label)}, {u"filled"_s, filled}});
    };
    if (mode() == DisplayItemMode::byTable && m_sel.selectedTable) {
        if (c.isCancelTable)
            button(u"cancelTable"_s, tk::kds_clear_table, true);
        if (c.isOpenCallbybatch)
            button(u"call"_s, tk::kds_call, false);
    } else if (mode() == DisplayItemMode::byOrder && m_sel.selectedSalesh && c.isOpenCallbybatch) {
        button(u"call"_s, tk::kds_call, false);
    }
    return out;
}

// One tab per attribute group, in the order of attrGroups, because selectAttrTab() uses the tab's
// position as an index into that list. Leaving out a group here would make taps select the wrong
// one.
QVariantList KdsSplitBoardController::attrTabs() const
{
    QVariantList out;
    if (mode() != DisplayItemMode::byDish)
        return out;
    for (const KdsSplitAttrGroup &g : m_sel.attrGroups) {
        double sum = 0;
        for (const SalesDetail &l : g.details)
            sum += kdsSplitQty(l, makingView());
        out.append(QVariantMap{{u"label"_s, g.name},
                               {u"countText"_s, merrow::formatQuantity(sum)},
                               {u"selected"_s, m_sel.selectedAttr && m_sel.selectedAttr->name == g.name}});
    }
    return out;
}

QString KdsSplitBoardController::noDetailsText() const
{
    return m_tools.texts.current().text(tk::kds_empty_no_details);
}

// Dishes get one toggle button; tables and orders get separate select and deselect buttons and a
// call for all lines. The action strings are matched in panelAction().
QVariantList KdsSplitBoardController::panelActions() const
{
    const KdsConfig &c = m_config.state();
    const KdsLocalizations &t = m_tools.texts.current();
    QVariantList out;
    const auto button = [&](const QString &action, TextKey label, bool enabled) {
        out.append(QVariantMap{{u"action"_s, action}, {u"label"_s, t.text(label)}, {u"enabled"_s, enabled}});
    };
    // Read from the row model, so it is right only after buildPanel() has run; rebuild() signals
    // the change after that step.
    const bool anyLine = m_lines->rowCount() > 0;
    if (mode() == DisplayItemMode::byDish) {
        button(u"toggleAll"_s, tk::kds_select_all_toggle, true);
    } else {
        button(u"selectAll"_s, tk::kds_select_all, true);
        button(u"deselectAll"_s, tk::kds_deselect_all, true);
        button(u"callAll"_s, tk::kds_call_all, anyLine);
    }
    if (c.isOut)
        button(u"batch"_s, stage().queueToMaking() ? tk::kds_make_selected : tk::kds_out_selected,
               !tickedLines().isEmpty());
    return out;
}

QString KdsSplitBoardController::moreText() const
{
    return m_tools.texts.current().text(tk::kds_more);
}

void KdsSplitBoardController::updateAspect()
{
    m_visit.updateAspect(columns(), rows(), m_config.state().debugMode);
}

// A new size changes the tiles' aspect but not how many fit a page, since the page size comes from
// the settings. So the aspect and the signal are enough, without a rebuild.
void KdsSplitBoardController::setGridSize(double width, double height)
{
    if (!m_visit.setGridSize(width, height))
        return;
    updateAspect();
    signalIfChanged(this, &KdsSplitBoardController::changed, m_shownValues);
}

void KdsSplitBoardController::setScreenWidth(double width)
{
    if (width == m_screenWidth)
        return;
    m_screenWidth = width;
    signalIfChanged(this, &KdsSplitBoardController::changed, m_shownValues);
}

void KdsSplitBoardController::start()
{
    m_visit.start();
}

// The range test guards the cast, as only 0 to 2 are accepted as modes. The rebuild after the
// reset is needed even if the state's publish has already caused one, because that one drew the
// selection before its reset.
void KdsSplitBoardController::setViewMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    m_state.updateShowItemMode(DisplayItemMode(mode));
    kdsSplitReset(m_sel, KdsSplitEvent::viewChange);
    rebuild();
}

// Just 0 and 1 are accepted; another value leaves the selection untouched.
void KdsSplitBoardController::setMakeStatus(int status)
{
    if (status < 0 || status > 1)
        return;
    kdsSplitReset(m_sel, KdsSplitEvent::stageTab, status);
    rebuild();
}

// The index is not checked here; during the rebuild buildChips() puts a category index past the
// end back to 0.
void KdsSplitBoardController::selectCategory(int index)
{
    kdsSplitReset(m_sel, KdsSplitEvent::categoryChip, index);
    rebuild();
}

// Index 0 is the "all" chip and the areas start at 1, matching the numbering in buildChips().
void KdsSplitBoardController::selectArea(int index)
{
    kdsSplitReset(m_sel, KdsSplitEvent::areaChip, index);
    rebuild();
}

// Chip 0 is "all" and clears the filter. With codes "a" and "b", chip 2 reads entry 1, "b"; an
// index outside the codes also clears it.
void KdsSplitBoardController::selectChannel(int index)
{
    std::optional<QString> code;
    if (index >= 1 && index - 1 < m_channelCodes.size())
        code = m_channelCodes.at(index - 1);
    kdsSplitReset(m_sel, KdsSplitEvent::channelChip, 0, code);
    rebuild();
}

void KdsSplitBoardController::selectTakeout(int index)
{
    const std::optional<TakeoutFilter> filter = KdsTopBarController::takeoutFilterAt(index);
    // A tap on the current chip changes nothing.
    if (!filter || *filter == m_state.state().selectedTakeoutFilter)
        return;
    // The reset comes before the filter is written, because the publish that follows redraws from
    // m_sel and would otherwise use the old selection.
    kdsSplitReset(m_sel, KdsSplitEvent::takeoutChip);
    // The engine redisplays with the filter as it is written; the board rebuilds on that publish.
    m_state.setSelectedTakeoutFilter(*filter);
}

void KdsSplitBoardController::selectDishStatus(int index)
{
    const std::optional<DishStatusFilter> filter = KdsTopBarController::dishStatusFilterAt(index);
    if (!filter || *filter == m_state.state().selectedDishStatusFilter)
        return;
    // Same order as for the takeout filter: reset first, then the write whose publish redraws the
    // board.
    kdsSplitReset(m_sel, KdsSplitEvent::dishStatusChip);
    m_state.setSelectedDishStatusFilter(*filter);
}

// Only moves the page in m_sel; the rebuild passes it through kdsSplitPaging, which settles the
// page actually shown.
void KdsSplitBoardController::prevPage()
{
    if (!canPrev())
        return;
    kdsSplitReset(m_sel, KdsSplitEvent::pagePrev);
    rebuild();
}

void KdsSplitBoardController::nextPage()
{
    if (!canNext())
        return;
    kdsSplitReset(m_sel, KdsSplitEvent::pageNext);
    rebuild();
}

// The maps hold the tiles of the page last built, so a key from a tile that has since gone matches
// nothing and the tap is dropped without a redraw.
void KdsSplitBoardController::tapTile(const QString &key)
{
    const QString all = m_tools.texts.current().text(tk::all);
    if (m_dishes.contains(key))
        kdsSplitTapDish(m_sel, m_dishes.value(key), makingView(), all);
    else if (m_tables.contains(key))
        kdsSplitSelectTable(m_sel, m_tables.value(key));
    else if (m_orders.contains(key))
        kdsSplitSelectOrder(m_sel, m_orders.value(key).first, m_orders.value(key).second);
    else
        return;
    rebuild();
}

void KdsSplitBoardController::doubleTapTile(const QString &key)
{
    // The tile's key serves as the busy key, so the run is tied to this dish and not to the whole
    // board. The lambda copies the key because the reference ends with this call.
    m_busy->run(key, [this, key] { return runDoubleTap(key); });
}

void KdsSplitBoardController::selectAttrTab(int index)
{
    if (index < 0 || index >= m_sel.attrGroups.size())
        return;
    kdsSplitSelectAttr(m_sel, m_sel.attrGroups.at(index));
    rebuild();
}

// An empty key is what a line without an id falls back to; ticking it would mark all such lines at
// once.
void KdsSplitBoardController::toggleTick(const QString &lineKey)
{
    if (lineKey.isEmpty())
        return;
    if (m_sel.checkedIds.contains(lineKey))
        m_sel.checkedIds.remove(lineKey);
    else
        m_sel.checkedIds.insert(lineKey);
    rebuild();
}

void KdsSplitBoardController::setTyped(const QString &lineKey, const QString &text)
{
    // value() returns an empty string for a missing key, so contains() is needed to tell a field
    // emptied by the cook from one never touched. A first entry of "" is stored, a second one is
    // ignored.
    if (m_sel.qtyInputs.value(lineKey) == text && m_sel.qtyInputs.contains(lineKey))
        return;
    m_sel.qtyInputs.insert(lineKey, text);
    rebuild();
}

// Does not redraw; the write actions that call it follow with recheck() and rebuild().
void KdsSplitBoardController::clearQtyInput(const QString &id)
{
    if (id.isEmpty())
        return;
    m_sel.qtyInputs.remove(id);
}

std::optional<SalesDetail> KdsSplitBoardController::panelLine(const QString &key) const
{
    for (const SalesDetail &l : panelLineRecords()) {
        if (l.id.value_or(QString()) == key)
            return l;
    }
    return std::nullopt;
}

// Switching on adds the panel's lines to the ticks already there, while switching off drops every
// tick, including ids that are not in the panel.
void KdsSplitBoardController::selectAll(bool on)
{
    if (on) {
        for (const SalesDetail &l : panelLineRecords()) {
            if (l.id)
                m_sel.checkedIds.insert(*l.id);
        }
    } else {
        m_sel.checkedIds.clear();
    }
    rebuild();
}

void KdsSplitBoardController::toggleSelectAll()
{
    const QList<SalesDetail> lines = panelLineRecords();
    // all_of is true for an empty list, so without this return an empty panel would count as fully
    // ticked and clear the ticks.
    if (lines.isEmpty())
        return;
    const bool allTicked = std::all_of(
        lines.begin(), lines.end(), [this](const SalesDetail &l) { return l.id && m_sel.checkedIds.contains(*l.id); });
    // With 2 of 3 lines ticked the third is added; with all 3 ticked they are cleared.
    selectAll(!allTicked);
}

// Calls every line of the panel, ticked or not, with one callLine each and its last argument set,
// which the single calls leave at its default.
void KdsSplitBoardController::callAll()
{
    for (const SalesDetail &l : panelLineRecords())
        m_writes.callLine(l, {.tableName = l.tableName}, true);
}

// The action button, the green icon and the more menu of a line share its key: one request per line at a time.
void KdsSplitBoardController::lineAction(const QString &lineKey)
{
    m_busy->run(lineKey, [this, lineKey] { return runLineAction(lineKey); });
}

void KdsSplitBoardController::lineMore(const QString &lineKey)
{
    m_busy->run(lineKey, [this, lineKey] { return runMore(lineKey); });
}

void KdsSplitBoardController::headerAction(const QString &action)
{
    // The prefix keeps header actions apart from line keys in m_busy, and each action has its own
    // key, so "call" and "cancelTable" do not share one.
    m_busy->run(u"header:"_s + action, [this, action] { return runHeaderAction(action); });
}

// Selection and calls finish at once and run directly; only the batch waits for a reply and
// therefore goes through m_busy. An unknown action does nothing.
void KdsSplitBoardController::panelAction(const QString &action)
{
    if (action == u"toggleAll"_s)
        toggleSelectAll();
    else if (action == u"selectAll"_s)
        selectAll(true);
    else if (action == u"deselectAll"_s)
        selectAll(false);
    else if (action == u"callAll"_s)
        callAll();
    else if (action == u"batch"_s)
        m_busy->run(u"panel:batch"_s, [this] { return runBatch(); });
}

bool KdsSplitBoardController::debugMode() const
{
    return m_config.state().debugMode;
}

// Works only in debug mode and only for order and table tiles; a dish key ends in the last branch
// without a request.
void KdsSplitBoardController::tileLongPress(const QString &key)
{
    if (!debugMode())
        return;
    // The compact cards pass the making view as their two-stage flag, as their taps do.
    KdsInspectTarget target{.viewMode = viewMode(), .makeStatus = m_sel.makeStatus, .dualFlow = makingView()};
    if (m_orders.contains(key)) {
        // Safe to index because contains() was tested first; operator[] would otherwise insert an
        // empty entry that later taps could find.
        const auto &[order, lines] = m_orders[key];
        target.kind = u"order"_s;
        target.order = order;
        for (const SalesDetail &l : lines)
            target.lines.append(KdsLine(l));
    } else if (m_tables.contains(key)) {
        target.kind = u"table"_s;
        target.table = m_tables[key];
        target.lines = target.table->salesDetailList;
    } else {
        return;
    }
    Q_EMIT inspectorRequested(target);
}

// Resolves the line as the line actions do, and passes isTwoStage() as the flow flag where the
// tiles pass the making view.
void KdsSplitBoardController::lineLongPress(const QString &lineKey)
{
    if (!debugMode())
        return;
    const std::optional<SalesDetail> line = panelLine(lineKey);
    if (!line)
        return;
    Q_EMIT inspectorRequested({.kind = u"line"_s,
                               .line = *line,
                               .viewMode = viewMode(),
                               .makeStatus = m_sel.makeStatus,
                               .dualFlow = isTwoStage(),
                               .viewName = u"Split面板"_s});
}

void KdsSplitBoardController::openDrawer()
{
    // The board can be created without a drawer, in which case the request is ignored.
    if (m_drawer)
        m_drawer->openDrawer();
}

} // namespace kds
