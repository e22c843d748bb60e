#include "core/router/route_paths.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/soldout/kds_sold_out_controller.h"
#include "shell_fakes/shell_stage.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// A kitchen display logged in to the demo's cashier: its store as the login's LOADDATA brought it.
void atTheDemoStore(ShellRig &rig, bool english)
{
    kds::KdsConfig c = rig.config->state();
    c.sysModelType = kds::SysModelType::kds;
    c.sysModelKey = u"KDS"_s;
    if (english)
        c.langset = u"en-GB"_s;
    rig.config->setState(c);
    rig.setAuthenticated(true);
    FakeRestaurant restaurant(rig.clock);
    rig.setStore(restaurant.baseData());
}

ShellScene demoScene(const QString &name, const QString &route, bool english, std::function<void(ShellRig &)> then = {})
{
    return {u"demo_%1_%2"_s.arg(name, english ? u"en"_s : u"zh"_s),
            [route, english, then](ShellRig &rig, ShellStage &) {
                atTheDemoStore(rig, english);
                rig.router->go(route);
                rig.settle();
                if (then)
                    then(rig);
            }};
}

} // namespace

const QList<ShellScene> &demoStoreScenes()
{
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        for (bool english : {false, true}) {
            // Two dishes on the working list, one of them the dish sold out for the day.
            list.append(demoScene(u"sold_out"_s, kds::routes::kdsCommodityStock, english, [](ShellRig &rig) {
                auto *page = qobject_cast<kds::KdsSoldOutController *>(rig.router->current()->controller());
                if (!page)
                    return;
                page->addGoods(0);
                page->addGoods(3);
                rig.settle();
            }));
            list.append(demoScene(u"dish_settings"_s, kds::routes::kdsSkuItemSet, english));
        }
        return list;
    }();
    return scenes;
}

} // namespace kdstest
