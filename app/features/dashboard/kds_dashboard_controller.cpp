/*
 * Sums up the display state as counters and label-value rows, and starts a refresh or a reset of
 * the configuration. The rows and tiles are rebuilt on each read, and changed() follows the
 * configuration and the orders, printers and session slices of the state. Both actions run
 * detached and report failures to the error sink; the reset first waits for a confirmation.
 */
#include "features/dashboard/kds_dashboard_controller.h"

#include "core/router/screen_tools.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/state/kds_state_notifier.h"
#include "features/shared/notices/config_save_notice.h"

#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QVariantMap dashboardRow(const QString &label, const QString &value)
{
    return {{u"label"_s, label}, {u"value"_s, value}};
}

QVariantMap dashboardTile(const QString &label, int count, const QColor &colour)
{
    // A copy, so that lowering the alpha leaves the tile's own colour opaque.
    QColor tint = colour;
    tint.setAlphaF(0.1f);
    return {{u"label"_s, label}, {u"count"_s, count}, {u"color"_s, colour}, {u"tint"_s, tint}};
}

QString dashboardPriority(PriorityMode mode)
{
    switch (mode) {
    case PriorityMode::table:
        return u"桌号优先"_s;
    case PriorityMode::mealNo:
        return u"牌号优先"_s;
    case PriorityMode::serial:
        return u"流水号优先"_s;
    }
    return {};
}

QString dashboardOnOff(bool on)
{
    return on ? u"开启"_s : u"关闭"_s;
}

bool dashboardServed(const SalesDetail &line)
{
    // Returned pieces no longer have to be sent out: with 3 sold, 1 returned and 2 crossed out, 2
    // >= 3 - 2 + 1 holds and the line is served. A line returned in full counts as served with
    // nothing crossed out.
    return line.crossoutNum >= line.salesQty - line.returnQty;
}

} // namespace

KdsDashboardCounts KdsDashboardCounts::of(const KdsState &state)
{
    KdsDashboardCounts counts;
    // Orders with a line that is sent out or in making are under way; the others are new.
    QHash<QString, bool> started;
    for (const KdsLine &line : state.salesDetailList) {
        if (dashboardServed(*line))
            ++counts.servedLines;
        else
            ++counts.pendingLines;
        // A line without an order id still counts in the line totals above, but cannot mark an
        // order as started.
        if (line->salesId) {
            // The lookup inserts false for an order seen for the first time, so an order whose
            // lines are all untouched is present with false. One started line turns it true, and
            // later lines cannot turn it back.
            bool &s = started[*line->salesId];
            s = s || line->crossoutNum > 0 || line->productionNum > 0;
        }
    }
    counts.orders = int(state.saleshList.size());
    counts.tables = int(state.salesTableList.size());
    const QSet<QString> packed = packedOrderIds(state.salesDetailList);
    for (const Shared<Salesh> &order : state.saleshList) {
        // Leaves out orders without an id, without lines in the list, or already started. For
        // example, an order with two lines, one of them with a productionNum of 1, is not new.
        if (!order->id || !started.contains(*order->id) || started.value(*order->id))
            continue;
        switch (classifyTakeout(*order, packed)) {
        case TakeoutFilter::takeout:
            ++counts.newTakeoutOrders;
            break;
        case TakeoutFilter::dineIn:
            ++counts.newDineInOrders;
            break;
        // New orders of any other class appear in neither of the two new-order counts, so these
        // need not add up to all new orders.
        default:
            break;
        }
    }
    return counts;
}

KdsDashboardController::KdsDashboardController(DialogService &dialogs, KdsTexts &texts, merrow::ErrorSink errors,
                                               KdsConfigNotifier &config, KdsStateNotifier &state, KdsOrderLoads &loads,
                                               QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_texts(texts)
    , m_errors(std::move(errors))
    , m_config(config)
    , m_state(state)
    , m_loads(loads)
{
    followChanges(this, &KdsDashboardController::changed, m_shown, m_config,
                  KdsStateSlices{m_state, KdsStateSlice::orders | KdsStateSlice::printers | KdsStateSlice::session});
}

QString KdsDashboardController::title()
{
    return u"KDS 仪表盘"_s;
}

QStringList KdsDashboardController::headings()
{
    return {u"系统信息"_s, u"订单统计"_s, u"设备状态"_s, u"快捷操作"_s};
}

QString KdsDashboardController::refreshText()
{
    return u"刷新数据"_s;
}

QString KdsDashboardController::resetText()
{
    return u"重置配置"_s;
}

QVariantList KdsDashboardController::systemRows() const
{
    const KdsConfig &c = m_config.state();
    // The page size is a product, not a setting of its own: 2 order rows by 4 columns give 8.
    return {
        dashboardRow(u"系统模式"_s, toCode(c.sysModelType)),
        dashboardRow(u"出品模式"_s, toCode(c.outModelType)),
        dashboardRow(u"显示模式"_s, c.outModelType == OutModelType::normal ? u"普通"_s : u"分串"_s),
        dashboardRow(u"优先级"_s, dashboardPriority(c.priority)),
        dashboardRow(u"行数"_s, QString::number(c.rowNum)),
        dashboardRow(u"列数"_s, QString::number(c.columnNum)),
        dashboardRow(u"每页数量"_s, QString::number(c.orderRowsNum * c.orderCloumnsNum)),
        dashboardRow(u"超时时间"_s, QString::number(c.maxtime) + u"分钟"_s),
        dashboardRow(u"出品打印"_s, dashboardOnOff(c.dyCpd)),
        dashboardRow(u"标签打印"_s, dashboardOnOff(c.dyCpdL)),
    };
}

QVariantList KdsDashboardController::tiles() const
{
    // Counted once for all six tiles, so they describe the same state.
    const KdsDashboardCounts n = KdsDashboardCounts::of(m_state.state());
    return {
        dashboardTile(u"待出品"_s, n.pendingLines, AppTheme::orange()),
        dashboardTile(u"已出品"_s, n.servedLines, AppTheme::green()),
        dashboardTile(u"订单数"_s, n.orders, AppTheme::blue()),
        dashboardTile(u"桌台数"_s, n.tables, AppTheme::purple()),
        dashboardTile(u"外卖新单"_s, n.newTakeoutOrders, AppTheme::red()),
        dashboardTile(u"堂食新单"_s, n.newDineInOrders, AppTheme::teal()),
    };
}

QVariantList KdsDashboardController::deviceRows() const
{
    const KdsState &s = m_state.state();
    // Nobody signed in and a staff member without a name look different: the first gives a fixed
    // text, the second an empty value.
    return {
        dashboardRow(u"打印机"_s, QString::number(s.posPrinterList.size())),
        dashboardRow(u"当前员工"_s, s.staff ? s.staff->staffName.value_or(QString()) : u"未登录"_s),
        dashboardRow(u"收银员"_s, s.cashier ? s.cashier->staffName.value_or(QString()) : u"-"_s),
    };
}

void KdsDashboardController::refresh()
{
    // The page follows the new state; a refresh already running is skipped by the engine.
    merrow::runDetached(m_loads.refreshSalesData(), m_errors);
}

void KdsDashboardController::resetConfig()
{
    merrow::runDetached(confirmAndReset(), m_errors);
}

merrow::Task<void> KdsDashboardController::confirmAndReset()
{
    // The controller may be destroyed while the dialog is open, so the guard has to be taken
    // before the wait.
    QPointer self(this);
    const bool confirmed =
        co_await m_dialogs.confirm(u"重置配置"_s, u"所有设置将恢复为默认值，已保存的配置会被清除。确定重置吗？"_s,
                                   u"取消"_s, u"重置"_s, DialogButtonStyle::danger);
    // The guard must be tested before m_config or any other member is used. A declined dialog ends
    // here too, with nothing reset.
    if (!self || !confirmed)
        co_return;
    // No member is read after this wait, so the guard is not tested a second time.
    co_await awaitConfigSave(
        m_config.resetConfig(), m_dialogs, m_texts,
        [](const KdsLocalizations &, const QString &reason) { return u"重置配置失败：%1"_s.arg(reason); });
}

} // namespace kds
