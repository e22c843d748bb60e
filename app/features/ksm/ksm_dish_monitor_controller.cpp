/*
 * Turns the sales lines held by KsmStateNotifier into the rows of the dish monitor table.
 * rebuild() is the one place that fills m_rows; it runs once at construction and again on each
 * change of that state, so start() returns no rows itself and its results come back through the
 * notifier. Titles and texts are read on demand from the configuration and the current language,
 * and followChanges ties changed() to those two sources.
 */
#include "features/ksm/ksm_dish_monitor_controller.h"

#include "core/l10n/kds_texts.h"
#include "core/router/screen_tools.h"
#include "core/theme/row_palette.h"
#include "engine/boards/ksm_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "merrow/core/awaitables.h"

#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

KsmDishMonitorController::KsmDishMonitorController(KdsConfigNotifier &config, KsmStateNotifier &ksm, KdsTexts &texts,
                                                   KdsOrderDisplay &display, KdsOrderLoads &loads,
                                                   AppDrawerController *drawer, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_ksm(ksm)
    , m_texts(texts)
    , m_display(display)
    , m_loads(loads)
    , m_drawer(drawer)
    , m_rows({keyedRole("table", &KsmMonitorRow::table), keyedRole("dish", &KsmMonitorRow::dish),
              keyedRole("quantity", &KsmMonitorRow::quantity), keyedRole("unit", &KsmMonitorRow::unit),
              keyedRole("device", &KsmMonitorRow::device), keyedRole("rush", &KsmMonitorRow::rush),
              keyedRole("stateText", &KsmMonitorRow::state), keyedRole("orderTime", &KsmMonitorRow::orderTime),
              keyedRole("minutes", &KsmMonitorRow::minutes), keyedRole("overdue", &KsmMonitorRow::overdue),
              keyedRole("tint", &KsmMonitorRow::tint)},
             &KsmMonitorRow::key)
{
    // The drawer may be null; otherwise this object becomes its parent and deletes it with itself.
    if (m_drawer)
        m_drawer->setParent(this);
    connect(&m_ksm, &KsmStateNotifier::changed, this, &KsmDishMonitorController::rebuild);
    // The state may already hold lines, for which no further signal would come.
    rebuild();
    followChanges(this, &KsmDishMonitorController::changed, m_shown, m_config, m_texts);
}

KsmDishMonitorController::~KsmDishMonitorController() = default;

QString KsmDishMonitorController::quantityText(double quantity)
{
    // Fixed format with no decimals would round 1.5 to 2, so it is kept for whole numbers. Below
    // 1e15 a double holds whole numbers exactly.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(quantity, 'f', 0);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3". Infinity and NaN also
    // end here.
    return QString::number(quantity, 'g', 15);
}

QColor KsmDishMonitorController::tintOf(qint64 level)
{
    // Tested from the top down, so level 5 takes the strongest tint, while 0 and negative levels
    // fall through to transparent.
    if (level >= 3)
        return RowPalette::red100();
    if (level == 2)
        return RowPalette::overdueTintL2();
    if (level == 1)
        return RowPalette::overdueTintL1();
    return QColor(Qt::transparent);
}

// Leaves key empty, because only rebuild() can tell repeated lines apart.
KsmMonitorRow KsmDishMonitorController::rowOf(const SalesDetail &line)
{
    KsmMonitorRow row;
    // tableName counts only when showTableName is absent; one that is present but empty still
    // wins.
    row.table = line.showTableName.value_or(line.tableName.value_or(QString()));
    row.dish = line.itemName.value_or(QString());
    row.quantity = quantityText(line.outNum);
    row.unit = line.unitName.value_or(QString());
    row.device = line.ktPrinterName.value_or(QString());
    const qint64 rush = line.urgeCount.value_or(0);
    row.rush = rush >= 1 ? QString::number(rush) : QString();
    // The flag, the state text and the tint all come from outTimeFlag; outMinutes is merely
    // displayed and decides nothing.
    row.overdue = line.outTimeFlag >= 1;
    row.state = row.overdue ? u"超时"_s : u"正常"_s;
    row.orderTime = line.createdTime.value_or(QString());
    row.minutes = QString::number(line.outMinutes);
    row.tint = tintOf(line.outTimeFlag);
    return row;
}

QString KsmDishMonitorController::title() const
{
    return m_texts.current().text(tk::monitor_dashboard);
}

QString KsmDishMonitorController::heading() const
{
    // Only the heading depends on this setting; headers() and rowOf() do not look at it.
    return m_config.state().ksmIsShowTimeTitle == u"1"_s ? u"厨房管理 · 出品监控大屏（含等待时长）"_s
                                                         : u"厨房管理 · 出品监控大屏"_s;
}

QString KsmDishMonitorController::emptyText() const
{
    return m_texts.current().text(tk::no_monitor_data);
}

QVariantList KsmDishMonitorController::headers()
{
    const auto header = [](const QString &title, int weight) {
        return QVariantMap{{u"title"_s, title}, {u"weight"_s, weight}};
    };
    return {header(u"桌台"_s, 2), header(u"菜品"_s, 3),     header(u"数量"_s, 1),
            header(u"单位"_s, 1), header(u"出餐口"_s, 2),   header(u"催菜"_s, 1),
            header(u"状态"_s, 1), header(u"下单时间"_s, 2), header(u"等待"_s, 1)};
}

void KsmDishMonitorController::start()
{
    // What is known shows at once; the fresh sales replace it when they arrive (the engine rebuilds the rows
    // after every load). A refresh already running is not doubled.
    m_display.getKsmList();
    merrow::runDetached(m_loads.refreshSalesData(), merrow::logErrors(u"[KSM] 出品监控加载"_s));
}

void KsmDishMonitorController::rebuild()
{
    // Must be read before setRows(), since empty() looks at the model itself.
    const bool wasEmpty = empty();
    QList<KsmMonitorRow> rows;
    QHash<QString, int> seen;
    for (const SalesDetail &line : m_ksm.state().kdhList) {
        KsmMonitorRow row = rowOf(line);
        // A line without an id, or listed twice, still gets a key of its own.
        const QString id = line.id.value_or(QString());
        // The counter starts at 0 for each new id: A, A, B become A/0, A/1, B/0, and two lines
        // without an id become /0 and /1.
        row.key = id + u'/' + QString::number(seen[id]++);
        rows.append(std::move(row));
    }
    m_rows.setRows(std::move(rows));
    // The model reports its own row changes; changed() is needed here only for the empty property.
    if (empty() != wasEmpty)
        signalIfChanged(this, &KsmDishMonitorController::changed, m_shown);
}

} // namespace kds
