/*
 * Builds the scenes of the served-dish history, the sold-out list and the return page, each in
 * Chinese and English. A scene sets the rig's configuration and logs in, puts its orders or goods
 * into the state, opens the page through the router, and then works the page's controller where a
 * selection is wanted. Orders come from a FakeRestaurant on the rig's clock and pass through
 * decodeSalesUpdate() and updateLocalData(). State that shapes the page, such as the grouping, is
 * set before the page opens.
 */
#include "history_fakes/history_scenes.h"

#include "core/router/route_paths.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/history/kds_history_controller.h"
#include "features/soldout/kds_sold_out_controller.h"
#include "link/cashier_messages.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// Six open orders of which every dish was served a minute ago.
void serveEverything(ShellRig &rig)
{
    // Works on the restaurant's JSON before it is decoded, so the served lines reach the state the
    // same way as the open ones in retreatScene().
    FakeRestaurant restaurant(rig.clock, 6);
    Json sales = restaurant.salesData();
    // Taken from the rig's clock, not the system's, so that the age is one minute on every run:
    // 12:00:00 gives 11:59:00.
    const QString minuteAgo = rig.clock.now().addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    for (Json &line : sales["pos_salesdetail"]) {
        // Crossing out the whole quantity leaves nothing open: a line of 3 gets 3 crossed out.
        line["crossoutNum"] = line["salesQty"];
        line["lastUpdateTime"] = minuteAgo;
    }
    rig.container.orderLoads().updateLocalData(kds::decodeSalesUpdate(sales));
}

// The scene's function runs after this one has returned, so it captures its flags by value; the
// name goes only into the scene's title, such as history_by_dish_zh.
ShellScene historyScene(const QString &name, kds::DisplayItemMode grouping, bool split, bool served, bool english)
{
    return {u"history_%1_%2"_s.arg(name, english ? u"en"_s : u"zh"_s),
            [grouping, split, served, english](ShellRig &rig, ShellStage &) {
                kds::KdsConfig c = rig.config->state();
                c.sysModelType = kds::SysModelType::kds;
                c.sysModelKey = u"KDS"_s;
                c.outModelType = split ? kds::OutModelType::split : kds::OutModelType::normal;
                c.isOpenCallbyitem = true;
                c.isOpenCallbybatch = true;
                // Only English is written; the Chinese scenes keep the language the rig's
                // configuration already has.
                if (english)
                    c.langset = u"en-GB"_s;
                rig.config->setState(c);
                rig.setAuthenticated(true);
                // One area without an id: the split board's area that holds every table.
                rig.state.updateAreaList({kds::StoreArea{}});
                // Without this step the scene loads no orders, which is how the empty history
                // comes about.
                if (served)
                    serveEverything(rig);
                // Chosen before the page opens, so that the shot does not catch the tabs' slide.
                rig.state.updateShowItemOutMode(grouping);
                rig.router->go(kds::routes::kdsHistoryOut);
                rig.settle();
                // Null when another page is current; the scene then ends with nothing chosen.
                auto *history = qobject_cast<kds::KdsHistoryController *>(rig.router->current()->controller());
                if (!history)
                    return;
                // A split board has its first card chosen; the normal board toggles its first line
                // only when grouped by dish. Both check for an empty list, which has no first
                // entry to take.
                if (split && !history->cardViews().isEmpty())
                    history->chooseCard(0);
                if (!split && grouping == kds::DisplayItemMode::byDish && !history->groupLines().isEmpty())
                    history->toggleLine(history->groupLines().first()->id.value_or(QString()));
                rig.settle();
            }};
}

// Shared by the sold-out and return scenes; the history scenes set up their own configuration, as
// they also choose between split and normal mode.
void inKitchenMode(ShellRig &rig, bool english)
{
    kds::KdsConfig c = rig.config->state();
    c.sysModelType = kds::SysModelType::kds;
    c.sysModelKey = u"KDS"_s;
    c.isRetreat = true;
    if (english)
        c.langset = u"en-GB"_s;
    rig.config->setState(c);
    rig.setAuthenticated(true);
}

// The store's goods in four categories, two of them already sold out, three on the working list.
ShellScene soldOutScene(bool english)
{
    return {u"sold_out_%1"_s.arg(english ? u"en"_s : u"zh"_s), [english](ShellRig &rig, ShellStage &) {
                inKitchenMode(rig, english);
                QList<kds::ItemSku> skus;
                const QStringList names{u"宫保鸡丁"_s,
                                        u"鱼香肉丝"_s,
                                        u"麻婆豆腐"_s,
                                        u"回锅肉"_s,
                                        u"拍黄瓜"_s,
                                        u"凉拌木耳"_s,
                                        u"米饭"_s,
                                        u"炸酱面"_s,
                                        u"酸梅汤"_s,
                                        u"豆浆"_s,
                                        u"红烧狮子头配时令蔬菜"_s,
                                        u"清蒸鲈鱼"_s,
                                        u"小笼包"_s,
                                        u"蛋炒饭"_s};
                for (int i = 0; i < names.size(); ++i) {
                    kds::ItemSku sku;
                    sku.spuId = u"S%1"_s.arg(i);
                    sku.itemName = names.at(i);
                    // Id and name both follow i % 4 and must agree with the category list below.
                    // Fourteen goods give C1 and C2 four each, C3 and C4 three.
                    sku.cateId = u"C%1"_s.arg(i % 4 + 1);
                    sku.cateName = QStringList{u"热菜"_s, u"凉菜"_s, u"主食"_s, u"饮品"_s}.at(i % 4);
                    // Indexes 3, 8 and 13 get status 2, the others 0.
                    sku.soldoutStatus = i % 5 == 3 ? u"2"_s : u"0"_s;
                    skus.append(sku);
                }
                rig.state.updateComSkuList(skus);
                rig.state.updateCategoryList(
                    {kds::Category{u"C1"_s, u"热菜"_s, {}, {}}, kds::Category{u"C2"_s, u"凉菜"_s, {}, {}},
                     kds::Category{u"C3"_s, u"主食"_s, {}, {}}, kds::Category{u"C4"_s, u"饮品"_s, {}, {}}});
                rig.router->go(kds::routes::kdsCommodityStock);
                rig.settle();
                // The controller belongs to the current route, so goods can be added only once the
                // page is open.
                if (auto *page = qobject_cast<kds::KdsSoldOutController *>(rig.router->current()->controller())) {
                    page->addGoods(0);
                    page->addGoods(0);
                    page->addGoods(2);
                    page->addGoods(5);
                }
                rig.settle();
            }};
}

// The return page over the fake restaurant's open orders, in each grouping.
ShellScene retreatScene(const QString &name, kds::DisplayItemMode grouping, bool english)
{
    return {u"retreat_%1_%2"_s.arg(name, english ? u"en"_s : u"zh"_s),
            [grouping, english](ShellRig &rig, ShellStage &) {
                inKitchenMode(rig, english);
                // The orders go in as the restaurant gives them, without the serving that
                // serveEverything() adds.
                FakeRestaurant restaurant(rig.clock, 6);
                rig.container.orderLoads().updateLocalData(kds::decodeSalesUpdate(restaurant.salesData()));
                // This page is grouped through updateShowItemMode(), the history through
                // updateShowItemOutMode().
                rig.state.updateShowItemMode(grouping);
                rig.router->go(kds::routes::kdsRetreatFood);
                rig.settle();
            }};
}

} // namespace

const QList<ShellScene> &historyScenes()
{
    // Built once, on the first call; later calls return the same list. Ten scenes per language,
    // Chinese first, make twenty.
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        for (bool english : {false, true}) {
            list.append(historyScene(u"by_dish"_s, kds::DisplayItemMode::byDish, false, true, english));
            list.append(historyScene(u"by_table"_s, kds::DisplayItemMode::byTable, false, true, english));
            list.append(historyScene(u"by_order"_s, kds::DisplayItemMode::byOrder, false, true, english));
            list.append(historyScene(u"split_by_table"_s, kds::DisplayItemMode::byTable, true, true, english));
            list.append(historyScene(u"split_by_dish"_s, kds::DisplayItemMode::byDish, true, true, english));
            list.append(historyScene(u"empty"_s, kds::DisplayItemMode::byDish, false, false, english));
            list.append(soldOutScene(english));
            list.append(retreatScene(u"by_dish"_s, kds::DisplayItemMode::byDish, english));
            list.append(retreatScene(u"by_table"_s, kds::DisplayItemMode::byTable, english));
            list.append(retreatScene(u"by_order"_s, kds::DisplayItemMode::byOrder, english));
        }
        return list;
    }();
    return scenes;
}

} // namespace kdstest
