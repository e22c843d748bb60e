/*
 * Turns the published display state into the cards, chips and page counts of a board and runs the
 * actions of its cards. The centre is rebuild(): publishes of the state, the configuration or the
 * texts lead to it, as do the pager and the category, area, view and stage choices, and it refills
 * the card model of the current view. On the way it stores the records behind the cards by key in
 * m_dishLines, m_orders and m_tables, where taps and long presses look them up. Actions then run
 * as coroutines on the shared m_actions, which can outlive the board.
 */
#include "features/board/kds_normal_board_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "core/ui/signal_if_changed.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_engine_text.h"
#include "engine/state/kds_state_notifier.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "merrow/utils/clock.h"
#include "merrow/utils/format_quantity.h"
#include "records/kds_grid_adaptive.h"

#include <QPointer>
#include <QSet>
#include <set>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// A missing tag becomes a default one, so its three roles still have a value to give.
KdsTagView boardTagOf(const std::optional<KdsTagView> &tag)
{
    return tag.value_or(KdsTagView{});
}

// A tag as three plain roles, <name>Text, <name>Color and <name>TextColor (no text: not shown), rather
// than one map: a delegate turns a map into a new script object on every change of the role, and the
// wait badges change on every card at each minute, all of it garbage for the QML collector.
template <typename Row, typename F> QList<KeyedRole<Row>> boardTagRoles(const QByteArray &name, F tagOf)
{
    return {keyedRole<Row>(name + "Text", [tagOf](const Row &r) { return tagOf(r).text; }),
            keyedRole<Row>(name + "Color", [tagOf](const Row &r) { return tagOf(r).color; }),
            keyedRole<Row>(name + "TextColor", [tagOf](const Row &r) { return tagOf(r).textColor; })};
}

// The dish rows of one order or table card, each row's values as its own role: a changed wait text
// changes one role of one row.
QList<KeyedRole<KdsDetailRowView>> boardDetailRoles()
{
    using V = KdsDetailRowView;
    const auto tagList = [](const QList<KdsTagView> &t) { return kdsVariantList(t); };
    const auto buttonList = [](const QList<KdsButtonView> &b) { return kdsVariantList(b); };
    QList<KeyedRole<V>> roles{
        keyedRole("key", &V::key),
        keyedRole<V>("tags", &V::tags, tagList),
        keyedRole("name", &V::name),
        keyedRole("nameFontSize", &V::nameFontSize),
        keyedRole("nameColor", &V::nameColor),
        keyedRole("struck", &V::struck),
        keyedRole("waitFontSize", &V::waitFontSize),
        keyedRole("hasTime", &V::hasTime),
        keyedRole("timeText", &V::timeText),
        keyedRole("timeColor", &V::timeColor),
        keyedRole("iconColor", &V::iconColor),
        keyedRole("timeFontSize", &V::timeFontSize),
        keyedRole<V>("buttons", &V::buttons, buttonList),
        keyedRole("qtyFontSize", &V::qtyFontSize),
        keyedRole("remarkText", &V::remarkText),
        keyedRole("remarkFontSize", &V::remarkFontSize),
    };
    // The badge's text is the row's waitText ("" when no badge).
    roles += boardTagRoles<V>("wait", [](const V &v) { return v.waitBadge; });
    // The wait and qty badges are plain members; the channel is optional and needs boardTagOf() to
    // stand in for a missing one.
    roles += boardTagRoles<V>("channel", [](const V &v) { return boardTagOf(v.channel); });
    roles += boardTagRoles<V>("qty", [](const V &v) { return v.qty; });
    return roles;
}

QList<KeyedRole<KdsDishCardView>> boardDishRoles()
{
    using V = KdsDishCardView;
    // The frame's members and the lists go through lambdas because they are nested or have to be
    // converted first; level goes out as a plain int.
    QList<KeyedRole<V>> roles{
        keyedRole("key", &V::key),
        keyedRole<V>("level", [](const V &v) { return int(v.frame.level); }),
        keyedRole<V>("border", [](const V &v) { return v.frame.border; }),
        keyedRole<V>("borderWidth", [](const V &v) { return v.frame.borderWidth; }),
        keyedRole<V>("background", [](const V &v) { return v.frame.background; }),
        keyedRole<V>("tags", [](const V &v) { return kdsVariantList(v.tags); }),
        keyedRole("title", &V::title),
        keyedRole("titleColor", &V::titleColor),
        keyedRole("titleFontSize", &V::titleFontSize),
        keyedRole("waitFontSize", &V::waitFontSize),
        keyedRole("itemName", &V::itemName),
        keyedRole("nameFontSize", &V::nameFontSize),
        keyedRole("nameColor", &V::nameColor),
        keyedRole("qtyText", &V::qtyText),
        keyedRole("qtyFontSize", &V::qtyFontSize),
        keyedRole("attrText", &V::attrText),
        keyedRole("remarkText", &V::remarkText),
        keyedRole("addText", &V::addText),
        keyedRole("extraFontSize", &V::extraFontSize),
        keyedRole("hasTime", &V::hasTime),
        keyedRole("timeText", &V::timeText),
        keyedRole("timeColor", &V::timeColor),
        keyedRole<V>("buttons", [](const V &v) { return kdsVariantList(v.buttons); }),
        keyedRole("tapAction", &V::tapAction),
    };
    // The badge's text is the card's waitText.
    roles += boardTagRoles<V>("wait", [](const V &v) { return v.waitBadge; });
    roles += boardTagRoles<V>("delivery", [](const V &v) { return boardTagOf(v.deliveryTag); });
    roles += boardTagRoles<V>("channel", [](const V &v) { return boardTagOf(v.channel); });
    return roles;
}

// rowModel: the card's own model of its dish rows, by card key (one per key for the card's life, so the
// role never changes and the rows update in place).
QList<KeyedRole<KdsGroupCardView>> boardGroupRoles(std::function<QObject *(const QString &)> rowModel)
{
    using V = KdsGroupCardView;
    // The rows role hands out the model object itself, and its comparer answers true for any two
    // cards, so new dish rows do not signal a change of the role; they reach the delegate through
    // the row model. The two footer counts become empty text unless they are above zero: 3 gives
    // "3", 0 gives "".
    QList<KeyedRole<V>> roles{
        keyedRole("key", &V::key),
        keyedRole("isTable", &V::isTable),
        keyedRole<V>("level", [](const V &v) { return int(v.frame.level); }),
        keyedRole<V>("border", [](const V &v) { return v.frame.border; }),
        keyedRole<V>("borderWidth", [](const V &v) { return v.frame.borderWidth; }),
        keyedRole<V>("background", [](const V &v) { return v.frame.background; }),
        keyedRole("title", &V::title),
        keyedRole("titleColor", &V::titleColor),
        keyedRole("titleFontSize", &V::titleFontSize),
        keyedRole<V>("tags", [](const V &v) { return kdsVariantList(v.tags); }),
        keyedRole("hasTime", &V::hasTime),
        keyedRole("timeText", &V::timeText),
        keyedRole("timeColor", &V::timeColor),
        keyedRole("timeFontSize", &V::timeFontSize),
        {"rows", [rowModel](const V &v) { return QVariant::fromValue(rowModel(v.key)); },
         [](const V &, const V &) { return true; }},
        keyedRole("emptyText", &V::emptyText),
        keyedRole<V>("channels", [](const V &v) { return kdsVariantList(v.channels); }),
        keyedRole<V>("footerButtons", [](const V &v) { return kdsVariantList(v.footer.buttons); }),
        keyedRole<V>(
            "pendingOut",
            [](const V &v) { return v.footer.pendingOut > 0 ? QString::number(v.footer.pendingOut) : QString(); }),
        keyedRole<V>(
            "pendingMake",
            [](const V &v) { return v.footer.pendingMake > 0 ? QString::number(v.footer.pendingMake) : QString(); }),
    };
    roles += boardTagRoles<V>("type", [](const V &v) { return boardTagOf(v.typeTag); });
    return roles;
}

} // namespace

KdsNormalBoardController::KdsNormalBoardController(BoardSession session, AppDrawerController *drawer, QObject *parent)
    : QObject(parent)
    , m_tools(session.tools)
    , m_config(session.config)
    , m_state(session.state)
    , m_display(session.display)
    , m_loads(session.loads)
    , m_clock(session.clock)
    , m_guard(new KdsConnectionGuardController(session.tools, session.connection, session.state, this))
    , m_drawer(drawer)
    , m_actions(std::make_shared<KdsBoardActions>(
          KdsBoardActions::Deps{session.writes, session.loads, session.display, session.state, session.config,
                                session.tools.dialogs, session.tools.texts, session.clock}))
    , m_busy(new KdsBusyKeys(session.tools.errors, this))
    , m_visit(this, u"normal"_s, session)
    , m_dishCards(std::make_unique<KeyedListModel<KdsDishCardView>>(boardDishRoles(), &KdsDishCardView::key))
    , m_rowModels(&boardDetailRoles, &KdsDetailRowView::key, this)
    , m_groupCards(std::make_unique<KeyedListModel<KdsGroupCardView>>(
          boardGroupRoles([this](const QString &key) -> QObject * { return m_rowModels.of(key); }),
          &KdsGroupCardView::key))
{
    // The board takes over the drawer, which may be null: as a child it is destroyed with the
    // board.
    if (m_drawer)
        m_drawer->setParent(this);
    // A failure that comes back after the board has gone is only logged.
    m_actions->setShownCheck([self = QPointer<KdsNormalBoardController>(this)] { return !self.isNull(); });
    connect(m_busy, &KdsBusyKeys::changed, this, &KdsNormalBoardController::busyChanged);
    // A stand opens on stage 0 even when production is on too; production alone opens on stage 1,
    // and neither gives 0. Later changes of the configuration leave the chosen stage as it is.
    const KdsConfig &c = session.config.state();
    // The stage is taken once, when the board opens.
    m_makeStatus = c.isStand ? 0 : c.isProduction ? 1 : 0;
    // One rebuild per publish, whatever slices it changed.
    onPublish(
        this, [this] { rebuild(); },
        KdsStateSlices{session.state, KdsStateSlice::pages | KdsStateSlice::boardUi | KdsStateSlice::orders},
        session.config, session.tools.texts);
    // Fills the models from the state as it stands, without waiting for the next publish.
    rebuild();
}

KdsNormalBoardController::~KdsNormalBoardController() = default;

void KdsNormalBoardController::setTopBar(KdsTopBarController *bar)
{
    m_topBar = bar;
    if (bar)
        bar->setParent(this);
}

// The view is kept in the display state and not in the board, so a board opened later starts with
// the view chosen last.
int KdsNormalBoardController::viewMode() const
{
    return int(m_state.state().showItemMode);
}

bool KdsNormalBoardController::isDualFlow() const
{
    const KdsConfig &c = m_config.state();
    return c.isStand || c.isProduction;
}

// With a stand the chosen stage decides; with production alone the answer is true whatever
// m_makeStatus holds; with neither it is false.
bool KdsNormalBoardController::isMakeStage() const
{
    const KdsConfig &c = m_config.state();
    if (!isDualFlow())
        return false;
    return c.isStand ? m_makeStatus != 0 : c.isProduction;
}

// The position of a label is not the stage number: with production alone the making label is at 0
// while the stage is 1.
QStringList KdsNormalBoardController::stageLabels() const
{
    const KdsConfig &c = m_config.state();
    QStringList out;
    if (c.isStand)
        out.append(c.kdsQueueQueuing);
    if (c.isProduction)
        out.append(c.kdsQueueMaking);
    return out;
}

QStringList KdsNormalBoardController::viewLabels() const
{
    const KdsLocalizations &t = m_tools.texts.current();
    return {t.text(tk::kds_display_by_item), t.text(tk::kds_display_by_table), t.text(tk::kds_display_by_order)};
}

namespace {
QVariantList boardTabsOf(const QStringList &labels)
{
    QVariantList out;
    for (const QString &l : labels)
        out.append(QVariantMap{{u"label"_s, l}});
    return out;
}
} // namespace

QVariantList KdsNormalBoardController::viewTabs() const
{
    return boardTabsOf(viewLabels());
}

QVariantList KdsNormalBoardController::stageTabs() const
{
    return boardTabsOf(stageLabels());
}

bool KdsNormalBoardController::dark() const
{
    return m_config.state().bgBlack;
}

// The configuration's names read the other way round: orderCloumnsNum and orderRowsNum size the
// dish grid, columnNum and rowNum the order and table cards.
int KdsNormalBoardController::columns() const
{
    const KdsConfig &c = m_config.state();
    return int(showDishGrid() ? c.orderCloumnsNum : c.columnNum);
}

int KdsNormalBoardController::rows() const
{
    const KdsConfig &c = m_config.state();
    return int(showDishGrid() ? c.orderRowsNum : c.rowNum);
}

QColor KdsNormalBoardController::barColor() const
{
    return RowPalette{dark()}.barBg();
}

QString KdsNormalBoardController::allOutText() const
{
    return m_tools.texts.current().text(m_makeStatus != 0 ? tk::all_out_make : tk::all_out_queue);
}

// Refills everything the board shows from the current state. The clock is read once, so all cards
// of one rebuild agree on the time.
void KdsNormalBoardController::rebuild()
{
    const KdsConfig &c = m_config.state();
    const KdsCardContext ctx{
        c, m_tools.texts.current(), isDualFlow(), m_makeStatus, m_clock.nowMs(), isDualFlow() && m_makeStatus == 1};
    // The records go with the cards they belong to: a key from the last build that is not built
    // again finds nothing, and its action is dropped.
    m_dishLines.clear();
    m_orders.clear();
    m_tables.clear();
    m_categoryChips.clear();
    m_areaChips.clear();
    // The model of the view not shown is emptied, so only one of the two holds cards. The group
    // cards go through setGroupCards() so that their row models are emptied too.
    switch (DisplayItemMode(viewMode())) {
    case DisplayItemMode::byDish:
        setGroupCards({});
        buildDish(ctx);
        break;
    case DisplayItemMode::byTable:
        m_dishCards->setRows({});
        buildTables(ctx);
        break;
    case DisplayItemMode::byOrder:
        m_dishCards->setRows({});
        buildOrders(ctx);
        break;
    }
    updateAspect();
    // The signals go out last, when chips, cards and page numbers belong together again, and only
    // for values that differ from those shown before.
    signalIfChanged(this, &KdsNormalBoardController::chipsChanged, m_shownChips);
    signalIfChanged(this, &KdsNormalBoardController::changed, m_shownValues);
}

// Collects the lines of the chosen category over all its pages, not just the page on show: two
// pages of 12 and 5 lines give 17.
QList<SalesDetail> KdsNormalBoardController::categoryLines() const
{
    const QList<KdsCategoryPages> &cats = m_state.state().showPagingCateList;
    // The list of categories can shrink while the index is kept, so the index is checked at each
    // use.
    if (m_categoryIndex < 0 || m_categoryIndex >= cats.size())
        return {};
    QList<SalesDetail> out;
    const KdsCategoryPages &cat = cats.at(m_categoryIndex);
    const KdsConfig &c = m_config.state();
    // Stays null when the stage has no list of its own, for example stage 1 with production off,
    // and then no lines come back.
    const Pages<KdsLine> *pages = nullptr;
    if (!isDualFlow() || (c.isStand && m_makeStatus == 0))
        pages = &cat.spuList;
    else if (c.isProduction && m_makeStatus == 1)
        pages = &cat.spuMakeList;
    if (pages) {
        for (const QList<KdsLine> &page : *pages) {
            for (const KdsLine &l : page)
                out.append(*l);
        }
    }
    return out;
}

void KdsNormalBoardController::buildDish(const KdsCardContext &ctx)
{
    const KdsState &s = m_state.state();
    const KdsConfig &c = ctx.config;
    const bool making = isMakeStage();
    for (int i = 0; i < s.showPagingCateList.size(); ++i) {
        const KdsCategoryPages &cat = s.showPagingCateList.at(i);
        // The engine names its "all" entry in Chinese; the chip speaks the display's language.
        const QString label = cat.id == KdsCategoryPages::allId ? ctx.texts.text(tk::kds_filter_all)
            : cat.category.name                                 ? *cat.category.name
                                                                : cat.category.cateName.value_or(QString());
        // A chip counts what its stage works on: productionNum while making, outNum otherwise.
        m_categoryChips.append(kdsChipVariant(label, making ? cat.productionNum : cat.outNum, i == m_categoryIndex));
    }
    // Stands in when the category is gone or the stage has no list, so the code below needs no
    // null check.
    const Pages<KdsLine> empty;
    const Pages<KdsLine> *pages = &empty;
    // An index past the end shows one empty page and is left as it is, so it takes hold again if
    // the list grows back.
    if (m_categoryIndex < s.showPagingCateList.size()) {
        const KdsCategoryPages &cat = s.showPagingCateList.at(m_categoryIndex);
        if (!isDualFlow() || (c.isStand && m_makeStatus == 0))
            pages = &cat.spuList;
        else if (c.isProduction && m_makeStatus == 1)
            pages = &cat.spuMakeList;
        m_visit.setPages(int((isDualFlow() && m_makeStatus != 0 ? cat.spuMakeList : cat.spuList).size()));
    } else {
        m_visit.setPages(1);
    }
    // Only the first page is looked at: an empty first page is taken as an empty board.
    m_empty = pages->isEmpty() || pages->first().isEmpty();
    m_emptyText = ctx.texts.text(tk::kds_empty_no_orders);
    QList<KdsDishCardView> cards;
    if (!m_empty) {
        // The number of pages may have shrunk since the page was chosen, so the page is clamped
        // before it serves as an index.
        for (const KdsLine &l : pages->at(m_visit.clampPage(int(pages->size())))) {
            KdsDishCardView v = kdsDishCard(ctx, *l, m_display.getTableName(*l, ctx.texts));
            m_dishLines.insert(v.key, *l);
            cards.append(std::move(v));
        }
    }
    // Runs for an empty board too, to take away the old cards.
    m_dishCards->setRows(std::move(cards));
}

void KdsNormalBoardController::buildOrders(const KdsCardContext &ctx)
{
    const KdsState &s = m_state.state();
    const Pages<Salesh> &pages = isMakeStage() ? s.showSalesMakeList : s.showSalesOrderList;
    m_visit.setPages(int((isDualFlow() && m_makeStatus != 0 ? s.showSalesMakeList : s.showSalesOrderList).size()));
    m_empty = pages.isEmpty() || pages.first().isEmpty();
    m_emptyText = ctx.texts.text(tk::kds_empty_no_orders);
    QList<KdsGroupCardView> cards;
    if (!m_empty) {
        // Groups all lines by order in one pass, instead of searching the whole list again for
        // each order on the page.
        merrow::TextHash<QList<KdsLine>> byOrder;
        for (const KdsLine &l : s.salesDetailList)
            byOrder[l->salesId.value_or(QString())].append(l);
        for (const Salesh &order : pages.at(m_visit.clampPage(int(pages.size())))) {
            // An order that carries its own lines shows those; only an order without lines falls
            // back to the raw list.
            const QList<KdsLine> lines =
                !order.salesDetailList.isEmpty() ? order.salesDetailList : byOrder.value(order.id.value_or(QString()));
            KdsGroupCardView v = kdsOrderCard(ctx, order, lines);
            // Plain copies of the lines, which the card's actions and lineOfCard() work on until
            // the next rebuild.
            QList<SalesDetail> values;
            for (const KdsLine &l : lines)
                values.append(*l);
            m_orders.insert(v.key, {order, values});
            cards.append(std::move(v));
        }
    }
    setGroupCards(std::move(cards));
}

void KdsNormalBoardController::buildTables(const KdsCardContext &ctx)
{
    const KdsState &s = m_state.state();
    const bool making = isMakeStage();
    const Pages<SalesTable> &pages = making ? s.showSalesMakeTableList : s.showSalesTableList;
    m_visit.setPages(int((isDualFlow() && m_makeStatus != 0 ? s.showSalesMakeTableList : s.showSalesTableList).size()));
    m_empty = pages.isEmpty() || pages.first().isEmpty();
    m_emptyText = ctx.texts.text(tk::kds_empty_no_tables);

    // The area bar over every table of every page.
    std::set<QString> names;
    // The sums run over every page, so the chips do not change as pages turn. A table without an
    // area counts only in the total: 2 in one area, 3 in another and 1 without an area give 6 for
    // all, then 2 and 3.
    double total = 0;
    merrow::TextHash<double> byArea;
    for (const QList<SalesTable> &page : pages) {
        for (const SalesTable &t : page) {
            const double count = making ? t.productionNum : t.outNum;
            total += count;
            if (t.areaName && !t.areaName->isEmpty()) {
                // The set sorts the names, so the chips keep their order however the tables are
                // ordered.
                names.insert(*t.areaName);
                byArea[*t.areaName] += count;
            }
        }
    }
    // Chip 0 stands for all and chip i + 1 for areas[i]: with two areas, 2 picks the second, while
    // 3 is out of range and falls back to 0.
    const QStringList areas(names.begin(), names.end());
    // An area whose tables are gone shows all areas; the choice is kept for when they come back.
    const int area = m_areaIndex > areas.size() ? 0 : m_areaIndex;
    if (!areas.isEmpty()) {
        m_areaChips.append(kdsChipVariant(ctx.texts.text(tk::all), total, area == 0));
        for (int i = 0; i < areas.size(); ++i)
            m_areaChips.append(kdsChipVariant(areas.at(i), byArea.value(areas.at(i)), area == i + 1));
    }

    QList<KdsGroupCardView> cards;
    if (!m_empty) {
        for (const SalesTable &t : pages.at(m_visit.clampPage(int(pages.size())))) {
            // The area narrows only the page on show; the page count and the chip sums are those
            // of all areas.
            if (area != 0 && t.areaName.value_or(QString()) != areas.at(area - 1))
                continue;
            KdsGroupCardView v = kdsTableCard(ctx, t);
            m_tables.insert(v.key, t);
            cards.append(std::move(v));
        }
    }
    setGroupCards(std::move(cards));
}

void KdsNormalBoardController::setGroupCards(QList<KdsGroupCardView> cards)
{
    // Each card's rows first, in place, so that a card the page adds finds its rows ready.
    m_rowModels.setRows(cards, &KdsGroupCardView::key, &KdsGroupCardView::rows);
    // The cards may be moved only now, after the row models have read them.
    m_groupCards->setRows(std::move(cards));
}

// Runs after each rebuild and each new grid size, because columns and rows depend on the view and
// the configuration.
void KdsNormalBoardController::updateAspect()
{
    m_visit.updateAspect(columns(), rows(), m_config.state().debugMode);
}

void KdsNormalBoardController::setGridSize(double width, double height)
{
    if (!m_visit.setGridSize(width, height))
        return;
    // The size does not enter the cards, so they are left alone and only the changed values are
    // signalled.
    updateAspect();
    signalIfChanged(this, &KdsNormalBoardController::changed, m_shownValues);
}

void KdsNormalBoardController::start()
{
    m_visit.start();
}

void KdsNormalBoardController::prevPage()
{
    if (m_visit.turn(-1))
        rebuild();
}

void KdsNormalBoardController::nextPage()
{
    if (m_visit.turn(1))
        rebuild();
}

void KdsNormalBoardController::selectCategory(int index)
{
    m_categoryIndex = index;
    // The old page number belongs to the category just left, so the new one starts at its first
    // page.
    m_visit.setPage(0);
    rebuild();
}

void KdsNormalBoardController::selectArea(int index)
{
    m_areaIndex = index;
    m_visit.setPage(0);
    rebuild();
}

void KdsNormalBoardController::setViewMode(int mode)
{
    // The number is cast to an enum below, so one outside 0 to 2 is refused first.
    if (mode < 0 || mode > 2)
        return;
    // Reset before the state is written: that write publishes, and the rebuild it starts already
    // reads the page and the category.
    m_visit.setPage(0);
    m_categoryIndex = 0;
    m_state.updateShowItemMode(DisplayItemMode(mode));
    // Needed when the mode is the one already shown: the notifier then skips the write, no publish
    // follows, and the reset page would not appear.
    rebuild();
}

void KdsNormalBoardController::setMakeStatus(int status)
{
    // The stage is the board's own and not part of the display state, so no publish follows and
    // the rebuild is called directly. The page and both indexes go back to 0, since the other
    // stage shows other lists.
    m_makeStatus = status;
    m_visit.setPage(0);
    m_categoryIndex = 0;
    m_areaIndex = 0;
    rebuild();
}

bool KdsNormalBoardController::showTakeoutChips() const
{
    return isDualFlow() && m_config.state().isSalesTypeFilter;
}

bool KdsNormalBoardController::showDishStatusChips() const
{
    return isDualFlow() && m_config.state().isDishStatusFilter;
}

namespace {
// The order here is both the order of the chips and the meaning of the index given to
// selectTakeout(), so the two stay in step. The dish status array below works in the same way.
constexpr TakeoutFilter kBoardTakeouts[] = {TakeoutFilter::all, TakeoutFilter::dineIn, TakeoutFilter::takeout,
                                            TakeoutFilter::packing};
constexpr DishStatusFilter kBoardDishStatuses[] = {DishStatusFilter::all,     DishStatusFilter::overdue,
                                                   DishStatusFilter::waiting, DishStatusFilter::called,
                                                   DishStatusFilter::urged,   DishStatusFilter::addDish};
} // namespace

QVariantList KdsNormalBoardController::takeoutChips() const
{
    QVariantList out;
    const KdsLocalizations &t = m_tools.texts.current();
    // The state holds no counts for the takeout kinds, so each chip is given 0.
    for (const TakeoutFilter f : kBoardTakeouts)
        out.append(kdsChipVariant(labelOf(f, t), 0, f == m_state.state().selectedTakeoutFilter));
    return out;
}

QVariantList KdsNormalBoardController::dishStatusChips() const
{
    QVariantList out;
    const KdsLocalizations &t = m_tools.texts.current();
    const KdsState &s = m_state.state();
    for (const DishStatusFilter f : kBoardDishStatuses) {
        // A status without an entry counts 0; all is such a case, as the notifier removes its
        // entry.
        const auto it = s.dishStatusCounts.find(f);
        const int count = it == s.dishStatusCounts.end() ? 0 : it->second;
        out.append(kdsChipVariant(labelOf(f, t), count, f == s.selectedDishStatusFilter));
    }
    return out;
}

void KdsNormalBoardController::selectTakeout(int index)
{
    if (index < 0 || index >= int(std::size(kBoardTakeouts)))
        return;
    // The engine redisplays with the filter as it is written; the board rebuilds on that publish.
    m_state.setSelectedTakeoutFilter(kBoardTakeouts[index]);
}

void KdsNormalBoardController::selectDishStatus(int index)
{
    if (index < 0 || index >= int(std::size(kBoardDishStatuses)))
        return;
    const DishStatusFilter f = kBoardDishStatuses[index];
    // Without this return the page and the indexes would go to 0 with nothing to show it, as the
    // notifier skips an equal filter and no rebuild follows.
    if (f == m_state.state().selectedDishStatusFilter)
        return;
    m_visit.setPage(0);
    m_areaIndex = 0;
    m_categoryIndex = 0;
    m_state.setSelectedDishStatusFilter(f);
}

void KdsNormalBoardController::openDrawer()
{
    if (m_drawer)
        m_drawer->openDrawer();
}

// Callers give the kind and the record; the view, stage and flow are stamped here, so the target
// describes the board at the moment of the press.
void KdsNormalBoardController::openInspector(KdsInspectTarget target)
{
    target.viewMode = viewMode();
    target.makeStatus = m_makeStatus;
    target.dualFlow = isDualFlow();
    Q_EMIT inspectorRequested(target);
}

void KdsNormalBoardController::dishLongPress(const QString &key)
{
    if (!m_dishLines.contains(key))
        return;
    // A copy, because a rebuild clears m_dishLines while the dialog is open.
    const SalesDetail line = m_dishLines.value(key);
    // In debug mode the press opens the inspector in place of the detail dialog.
    if (m_config.state().debugMode) {
        openInspector({.kind = u"dish"_s, .line = line});
        return;
    }
    // The actions outlive this board while the dialog and its write run.
    merrow::runDetached(
        [](std::shared_ptr<KdsBoardActions> actions, SalesDetail line) -> merrow::Task<void> {
            // The actions and the line come in as parameters, not captures: parameters live in the
            // coroutine's frame, while captures would go with the temporary lambda at the end of
            // the statement, perhaps before the coroutine has finished.
            co_await actions->showDetail(std::move(line));
        }(m_actions, line),
        m_tools.errors);
}

void KdsNormalBoardController::cardLongPress(const QString &key)
{
    if (!m_config.state().debugMode)
        return;
    // A rebuild fills at most one of the two maps, so a key is found in the one that belongs to
    // the current view.
    if (m_orders.contains(key)) {
        const auto &[order, lines] = m_orders[key];
        QList<KdsLine> shown;
        for (const SalesDetail &l : lines)
            shown.append(KdsLine(l));
        openInspector({.kind = u"order"_s, .order = order, .lines = shown});
    } else if (m_tables.contains(key)) {
        const SalesTable &table = m_tables[key];
        openInspector({.kind = u"table"_s, .table = table, .lines = table.salesDetailList});
    }
}

// Searches only the lines the card was built with and returns a copy, which stays valid after a
// rebuild. Nothing comes back when the card or the row is gone.
std::optional<SalesDetail> KdsNormalBoardController::lineOfCard(const QString &cardKey, const QString &lineKey) const
{
    if (m_orders.contains(cardKey)) {
        for (const SalesDetail &l : m_orders.value(cardKey).second) {
            if (kdsLineKey(l) == lineKey)
                return l;
        }
    } else if (m_tables.contains(cardKey)) {
        for (const KdsLine &l : m_tables.value(cardKey).salesDetailList) {
            if (kdsLineKey(*l) == lineKey)
                return *l;
        }
    }
    return std::nullopt;
}

void KdsNormalBoardController::lineLongPress(const QString &cardKey, const QString &lineKey)
{
    if (!m_config.state().debugMode)
        return;
    // The kind "line" is none of those boardDebugViewOf() tests for, so it ends in the row view,
    // which is named after the board's view.
    if (const std::optional<SalesDetail> line = lineOfCard(cardKey, lineKey))
        openInspector({.kind = u"line"_s, .line = *line});
}

void KdsNormalBoardController::showBadgeTip(const QString &kind, const QString &count)
{
    const KdsLocalizations &t = m_tools.texts.current();
    // Any kind but "make" is taken as pending out.
    const QString text =
        kind == u"make"_s ? t.format(tk::badge_pending_make, count) : t.format(tk::badge_pending_out, count);
    m_tools.dialogs.showNotice(Notice{text, NoticeTone::plain, {}, 2000});
}

// The key and the action are taken by value because they must live as long as the coroutine.
merrow::Task<void> KdsNormalBoardController::runDishAction(QString key, QString action)
{
    if (!m_dishLines.contains(key))
        co_return;
    // Copied before the first co_await, as is all else taken from the board: while a request runs,
    // a rebuild may clear the maps or the board may go, so no member is used after a wait.
    const SalesDetail line = m_dishLines.value(key);
    // The actions outlive this board while their dialogs and requests run.
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    if (action == u"crossout"_s) {
        co_await actions->crossout(line, KdsWriteStep::serve);
    } else if (action == u"crossoutStend"_s) {
        co_await actions->crossout(line, KdsWriteStep::startMaking);
    } else if (action == u"crossoutMake"_s) {
        co_await actions->crossout(line, KdsWriteStep::serveFromMaking);
    } else if (action == u"resumeStand"_s) {
        co_await actions->resumeStand(line);
    } else if (action == u"retreat"_s) {
        // The dish card returns through its order, with this one line.
        std::optional<Salesh> order = m_loads.saleshOf(line.salesId);
        // When the order is not found, a bare one with just the line's salesId takes its place, so
        // the return can still name its order.
        if (!order) {
            order = Salesh{};
            order->id = line.salesId;
        }
        // Named first: g++ 12 mishandles a braced list inside a co_await.
        QList<SalesDetail> one{line};
        co_await actions->orderRetreat(*order, std::move(one));
    }
}

merrow::Task<void> KdsNormalBoardController::runCardAction(QString key, QString action)
{
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    if (m_orders.contains(key)) {
        const auto [order, lines] = m_orders.value(key);
        if (action == u"primary"_s)
            co_await actions->orderCrossout(lines, m_makeStatus);
        else if (action == u"retreat"_s)
            co_await actions->orderRetreat(order, lines);
    } else if (m_tables.contains(key)) {
        // Tables know one action more than orders, cancelTable; an action unknown to its branch
        // does nothing.
        const SalesTable table = m_tables.value(key);
        if (action == u"primary"_s)
            co_await actions->tableCrossout(table, m_makeStatus);
        else if (action == u"retreat"_s)
            co_await actions->tableRetreat(table);
        else if (action == u"cancelTable"_s)
            co_await actions->cancelTable(table);
    }
}

merrow::Task<void> KdsNormalBoardController::runLineAction(QString cardKey, QString lineKey, QString action)
{
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    const int makeStatus = m_makeStatus;
    const std::optional<SalesDetail> line = lineOfCard(cardKey, lineKey);
    if (!line)
        co_return;
    // The call action is the one that is not awaited: the coroutine ends as soon as itemCall()
    // returns.
    if (action == u"itemCrossout"_s)
        co_await actions->itemCrossout(*line, makeStatus);
    else if (action == u"itemRetreat"_s)
        co_await actions->itemRetreat(*line);
    else if (action == u"itemCall"_s)
        actions->itemCall(*line);
}

merrow::Task<void> KdsNormalBoardController::runAllOut()
{
    // Works on the dish grid only, because categoryLines() goes by the chosen category, which the
    // other views do not use.
    if (!showDishGrid())
        co_return;
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    // The lines are gathered before the wait, so dishes that arrive while the request runs are not
    // part of it.
    co_await actions->allOut(categoryLines(), m_makeStatus);
}

QStringList KdsNormalBoardController::busyKeys() const
{
    return m_busy->keys();
}

void KdsNormalBoardController::dishAction(const QString &key, const QString &action)
{
    // The lambda copies the key and the action, as the references are good only until this call
    // returns.
    m_busy->run(key, [this, key, action] { return runDishAction(key, action); });
}

void KdsNormalBoardController::cardAction(const QString &key, const QString &action)
{
    m_busy->run(key, [this, key, action] { return runCardAction(key, action); });
}

void KdsNormalBoardController::lineAction(const QString &cardKey, const QString &lineKey, const QString &action)
{
    // Busy under the row's key, not the card's, so the rows of one card are tracked apart.
    m_busy->run(lineKey, [this, cardKey, lineKey, action] { return runLineAction(cardKey, lineKey, action); });
}

void KdsNormalBoardController::allOut()
{
    // Belongs to no single card, so it runs without a busy key; its errors go to the handler that
    // m_busy was given as well.
    merrow::runDetached(runAllOut(), m_tools.errors);
}

} // namespace kds
