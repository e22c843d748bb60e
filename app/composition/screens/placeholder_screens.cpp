/*
 * Registers ten routes that are given only a path, a name and a Chinese text, with no controller
 * factory or QML page of their own.
 */
#include "composition/screens/screen_list.h"

#include "composition/screen_context.h"
#include "core/router/route_paths.h"

using namespace Qt::StringLiterals;

namespace kds {

void registerPlaceholderScreens(ScreenRegistry &screens)
{
    // The names must stay distinct from those of the working screens: login here stands beside
    // kdsLogin, as home does beside kdsHome and dashboard beside kdsDashboard.
    screens.addPlaceholder(routes::login, u"login"_s, u"登录"_s);
    screens.addPlaceholder(routes::home, u"home"_s, u"首页"_s);
    screens.addPlaceholder(routes::orders, u"orders"_s, u"订单列表"_s);
    // Its page names the order after the text.
    screens.addPlaceholder(routes::orderDetail, u"orderDetail"_s, u"订单详情: "_s);
    screens.addPlaceholder(routes::queue, u"queue"_s, u"队列管理"_s);
    screens.addPlaceholder(routes::dashboard, u"dashboard"_s, u"仪表盘"_s);
    screens.addPlaceholder(routes::printing, u"printing"_s, u"打印管理"_s);
    screens.addPlaceholder(routes::settings, u"settings"_s, u"设置"_s);
    screens.addPlaceholder(routes::inventory, u"inventory"_s, u"库存管理"_s);
    screens.addPlaceholder(routes::history, u"history"_s, u"历史出品"_s);
}

} // namespace kds
