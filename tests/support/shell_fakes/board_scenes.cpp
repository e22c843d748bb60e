/*
 * Builds the pictures of the kitchen board and of the split board's debug view. A FakeRestaurant
 * supplies the orders, which pass through the engine's own loading and display steps, so the cards
 * come from the same path as real data. The openers set configuration, sign in, load orders,
 * choose the view, open the route and refresh the shown data, in that order. Scenes then act on
 * the returned controller, by long press or dish action, and settle the rig again.
 */
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/board_kit/board/kds_sales_detail.h"
#include "features/split/kds_split_board_controller.h"
#include "shell_fakes/shell_stage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// Two of every three open lines into making, as a cook's taps on the queue tab do: the write the board
// sends for each, the fake cashier's answer to it, and the engine's handling of that answer.
void startMaking(ShellRig &rig, FakeRestaurant &restaurant)
{
    // Taken as a copy, because the update at the end changes the list in the state.
    const QList<kds::KdsLine> lines = rig.state.state().salesDetailList;
    const QString time = kds::kdsCashierTime(rig.clock.nowMs(), 0);
    Json sent = Json::array();
    for (int i = 0; i < lines.size(); ++i) {
        if (i % 3 != 2)
            sent.push_back(
                kds::kdsWriteCopy(*lines.at(i), kds::KdsWriteStep::startMaking, std::nullopt, false, time).toMap());
    }
    // The write is handed straight to the fake cashier, with no connection in between. It must be
    // the same restaurant that supplied the orders, since the lines written are its own.
    FakeFrame write;
    write.bizType = u"UPDATECROSSITEM"_s;
    write.content = Json{{"salesDetail", sent}};
    kds::KdsWsMessage reply;
    reply.data = restaurant.reply(write).content;
    rig.container.orderLoads().updateLocalSalesDetail(kds::returnedLinesOf(reply));
}

} // namespace

// Shared by the scenes here and in other scene sources, so it sits outside the unnamed namespace.
// It returns the open board's controller, or null when the page has another kind of controller.
// The stage is applied after the page opens, because it belongs to the controller, while the view
// belongs to the state and is set before.
kds::KdsNormalBoardController *openBoard(ShellRig &rig, kds::DisplayItemMode view, int orders, int stage, bool stand,
                                         bool production)
{
    // Starts from the current configuration, so a language or black background set by the caller
    // stays in force.
    kds::KdsConfig config = rig.config->state();
    config.sysModelType = kds::SysModelType::kds;
    config.sysModelKey = u"KDS"_s;
    config.isStand = stand;
    config.isProduction = production;
    config.isOut = true;
    config.isRetreat = true;
    config.isCancelTable = true;
    config.isSalesTypeFilter = true;
    config.isDishStatusFilter = true;
    rig.config->setState(config);
    rig.setAuthenticated(true);
    rig.setConnected(true);
    rig.setStaff(FakeRestaurant::staffCode, u"张师傅"_s);
    // With 0 orders nothing is loaded, which gives the empty board. Stage 1 also moves lines into
    // making, and that has to follow the load because startMaking reads the lines from the state.
    if (orders > 0) {
        FakeRestaurant restaurant(rig.clock, orders);
        rig.container.orderLoads().markSalesDataUnsynced();
        rig.container.orderLoads().updateLocalData(kds::decodeSalesUpdate(restaurant.salesData()));
        if (stage == 1)
            startMaking(rig, restaurant);
    }
    rig.state.updateShowItemMode(view);
    rig.router->go(u"/kds/normal"_s);
    auto *board = qobject_cast<kds::KdsNormalBoardController *>(rig.router->current()->controller());
    // Remembered before the switch, because afterwards the two stages are equal and the wait
    // further down could no longer tell that one took place. It is false when there is no board.
    const bool stageSwitched = board && stage != board->makeStatus();
    if (stageSwitched)
        board->setMakeStatus(stage);
    // Comes after view and stage are set, so that the shown data is worked out for both.
    rig.container.orderDisplay().getShowData();
    rig.settle();
    // The stage tabs fade to the new stage (150 ms); the picture shows them settled.
    if (stageSwitched)
        QTest::qWait(300);
    return board;
}

namespace {

// The dish detail dialog of the first dish card (its long press), in Chinese or English; with ask, its
// serve's quantity dialog over it when more than one remains.
void openDetail(ShellRig &rig, bool english, bool ask)
{
    if (english) {
        kds::KdsConfig c = rig.config->state();
        c.langset = u"en-GB"_s;
        rig.config->setState(c);
    }
    // Stand and production are both off, as in the other single-stage scenes.
    kds::KdsNormalBoardController *board = openBoard(rig, kds::DisplayItemMode::byDish, 6, 0, false, false);
    if (!board || board->dishCardModel().rowCount() == 0)
        return;
    // With ask, the first dish with more than one left.
    for (const auto &card : board->dishCardModel().rows()) {
        // Without ask the loop stops at the first card, its dialog open. With ask it opens one
        // dish after another until one has more than one left; if none has, the last dialog is
        // closed too and the picture shows the plain board.
        board->dishLongPress(card.key);
        rig.settle();
        auto *detail = rig.dialogs.current()
            ? qobject_cast<kds::KdsSalesDetailController *>(rig.dialogs.current()->controller())
            : nullptr;
        if (!detail || !ask)
            break;
        // A dish with 1 left is closed and passed over; one with 3 left goes on to serve, which
        // leaves the quantity dialog on top.
        if (kds::kdsRemaining(detail->line()) > 1) {
            detail->serve();
            break;
        }
        // The settle lets this dialog go before the next long press, so that dialogs.current()
        // then refers to the new one.
        detail->close();
        rig.settle();
    }
    rig.settle();
}

// Five dish cards of the first category, one per overdue level 0 to 4.
void showLevels(ShellRig &rig)
{
    const kds::KdsState &s = rig.state.state();
    if (s.showPagingCateList.isEmpty())
        return;
    // A copy is changed and handed back through updatePagingCateList, so the state itself is not
    // edited in place. The check above guarantees that cats[0] exists.
    QList<kds::KdsCategoryPages> cats = s.showPagingCateList;
    QList<kds::KdsLine> page;
    for (int level = 0; level <= 4 && level < s.salesDetailList.size(); ++level) {
        // Works on a copy, so the order line held by the state keeps its own values. With fewer
        // than five lines the loop ends early and fewer levels are shown.
        kds::SalesDetail line = *s.salesDetailList.at(level);
        line.crossoutNum = 0;
        line.productionNum = 0;
        line.outTimeFlag = level;
        // Gives 5, 15, 25, 35 and 45 minutes for levels 0 to 4, so the time grows with the level.
        line.outMinutes = 5 + 10 * level;
        page.append(kds::KdsLine(line));
    }
    // The same page replaces both lists, so the five cards appear whichever of the two the board
    // reads.
    cats[0].spuList = {page};
    cats[0].spuMakeList = {page};
    rig.state.updatePagingCateList(cats);
    rig.settle();
}

// The split board over the fake restaurant's open orders in one stage, in the view given, and the debug
// view of a long press in debug mode: on the first order tile or on the first line of the panel (by dish,
// where the first dish is selected by itself).
void openSplitDebug(ShellRig &rig, kds::DisplayItemMode view, bool english)
{
    // Sets up much as openBoard does, but with the split output model and debug mode on before the
    // page opens. Nothing is pressed when the page has another controller or the model for the
    // view is empty.
    kds::KdsConfig config = rig.config->state();
    config.sysModelType = kds::SysModelType::kds;
    config.sysModelKey = u"KDS"_s;
    config.outModelType = kds::OutModelType::split;
    config.isStand = false;
    config.isProduction = false;
    config.isOut = true;
    config.debugMode = true;
    if (english)
        config.langset = u"en-GB"_s;
    rig.config->setState(config);
    rig.setAuthenticated(true);
    rig.setConnected(true);
    rig.setStaff(FakeRestaurant::staffCode, u"张师傅"_s);
    FakeRestaurant restaurant(rig.clock, 6);
    rig.container.orderLoads().markSalesDataUnsynced();
    rig.container.orderLoads().updateLocalData(kds::decodeSalesUpdate(restaurant.salesData()));
    rig.state.updateShowItemMode(view);
    rig.router->go(u"/kds/split"_s);
    auto *board = qobject_cast<kds::KdsSplitBoardController *>(rig.router->current()->controller());
    rig.container.orderDisplay().getShowData();
    rig.settle();
    if (!board)
        return;
    // By dish, the press goes to a line of the panel; any other view presses an order tile. The
    // keys come from the model's first row, so the data must be shown and settled before this
    // point.
    if (view == kds::DisplayItemMode::byDish) {
        if (board->lineModel().rowCount() > 0)
            board->lineLongPress(board->lineModel().rows().first().key);
    } else if (board->groupTileModel().rowCount() > 0) {
        board->tileLongPress(board->groupTileModel().rows().first().key);
    }
    rig.settle();
}

} // namespace

// Built once and kept for the life of the process. Each function opens its own board on the rig it
// is given, so no scene depends on another having run.
const QList<ShellScene> &boardScenes()
{
    using V = kds::DisplayItemMode;
    static const QList<ShellScene> scenes = {
        {u"board_by_dish_queue"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byDish); }},
        {u"board_by_dish_making"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byDish, 6, 1); }},
        {u"board_by_table_queue"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byTable); }},
        {u"board_by_table_making"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byTable, 6, 1); }},
        {u"board_by_order_queue"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byOrder); }},
        {u"board_by_order_making"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byOrder, 6, 1); }},
        {u"board_single_stage_dark"_s,
         [](ShellRig &rig, ShellStage &) {
             // Written before openBoard, which carries it over into its own configuration.
             kds::KdsConfig config = rig.config->state();
             config.bgBlack = true;
             rig.config->setState(config);
             openBoard(rig, V::byOrder, 6, 0, false, false);
         }},
        {u"board_levels"_s,
         [](ShellRig &rig, ShellStage &) {
             openBoard(rig, V::byDish, 6, 0, false, false);
             showLevels(rig);
         }},
        {u"board_full_page"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byDish, 40, 0, false, false); }},
        {u"board_full_page_orders"_s,
         [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byOrder, 40, 0, false, false); }},
        {u"board_empty"_s, [](ShellRig &rig, ShellStage &) { openBoard(rig, V::byOrder, 0); }},
        {u"board_dish_detail_zh"_s, [](ShellRig &rig, ShellStage &) { openDetail(rig, false, false); }},
        {u"board_dish_detail_en"_s, [](ShellRig &rig, ShellStage &) { openDetail(rig, true, false); }},
        {u"board_dish_detail_quantity"_s, [](ShellRig &rig, ShellStage &) { openDetail(rig, false, true); }},
        {u"board_return_dialog"_s,
         [](ShellRig &rig, ShellStage &) {
             // Stops once the action on the first dish has been started; nothing is confirmed, so
             // the dialog stays open for the picture.
             kds::KdsNormalBoardController *board = openBoard(rig, V::byDish, 6, 0, false, false);
             if (!board || board->dishCardModel().rowCount() == 0)
                 return;
             board->dishAction(board->dishCardModel().rows().first().key, u"retreat"_s);
             rig.settle();
         }},
        {u"board_debug_sheet"_s,
         [](ShellRig &rig, ShellStage &) {
             kds::KdsNormalBoardController *board = openBoard(rig, V::byOrder);
             // Read after openBoard, since a copy taken before it would undo the board's settings
             // when written back. Debug mode has to be on before the long press below.
             kds::KdsConfig config = rig.config->state();
             config.debugMode = true;
             rig.config->setState(config);
             if (!board || board->groupCardModel().rowCount() == 0)
                 return;
             board->cardLongPress(board->groupCardModel().rows().first().key);
             rig.settle();
         }},
    };
    return scenes;
}

// Two views in two languages: byOrder presses a tile, byDish a line.
const QList<ShellScene> &splitDebugScenes()
{
    using V = kds::DisplayItemMode;
    static const QList<ShellScene> scenes = {
        {u"split_debug_order_zh"_s, [](ShellRig &rig, ShellStage &) { openSplitDebug(rig, V::byOrder, false); }},
        {u"split_debug_order_en"_s, [](ShellRig &rig, ShellStage &) { openSplitDebug(rig, V::byOrder, true); }},
        {u"split_debug_line_zh"_s, [](ShellRig &rig, ShellStage &) { openSplitDebug(rig, V::byDish, false); }},
        {u"split_debug_line_en"_s, [](ShellRig &rig, ShellStage &) { openSplitDebug(rig, V::byDish, true); }},
    };
    return scenes;
}

} // namespace kdstest
