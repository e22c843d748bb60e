/*
 * Runs the home screen: it picks the board for the configured mode, counts the dishes still to
 * serve and handles the bottom bar. A configuration change leads to updateBody(), which replaces
 * the board only when its route differs, and a change in the orders leads to updateBadge(). The
 * screen calls start() to begin the periodic refresh that keeps the orders current.
 */
#include "features/shell/kds_home_controller.h"

#include "core/router/route_paths.h"
#include "core/router/screen_tools.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/state/kds_state_notifier.h"

using namespace Qt::StringLiterals;

namespace kds {

KdsHomeController::KdsHomeController(Router &router, KdsTexts &texts, KdsConfigNotifier &config,
                                     KdsStateNotifier &state, KdsRefreshService &refresh, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_texts(texts)
    , m_config(config)
    , m_state(state)
    , m_refresh(refresh)
{
    connect(&m_config, &KdsConfigNotifier::changed, this, &KdsHomeController::updateBody);
    onPublish(
        this, [this] { updateBadge(); }, KdsStateSlices{m_state, unsigned(KdsStateSlice::orders)});
    // The connections above report later changes only, so the first board and the first count are
    // set here.
    updateBody();
    updateBadge();
    followChanges(this, &KdsHomeController::textsChanged, m_shownTexts, m_texts);
}

KdsHomeController::~KdsHomeController() = default;

QString KdsHomeController::bodyLocation() const
{
    const KdsConfig &config = m_config.state();
    // These two modes decide before the output model is looked at; in all other modes split or
    // normal output picks the board.
    if (config.sysModelType == SysModelType::kqd)
        return routes::kdsFastFoods;
    if (config.sysModelType == SysModelType::kdm)
        return routes::kdsScreenMenus;
    return config.outModelType == OutModelType::split ? routes::kdsSplitMode : routes::kdsNormalMode;
}

bool KdsHomeController::showNavigation() const
{
    const SysModelType mode = m_config.state().sysModelType;
    return mode != SysModelType::kqd && mode != SysModelType::kdm;
}

void KdsHomeController::updateBody()
{
    const QString location = bodyLocation();
    // Most configuration changes leave the route alone, and rebuilding then would throw away the
    // state of the board on show.
    if (m_body && m_body->location() == location)
        return;
    RoutePage *old = m_body;
    m_body = m_router.buildEmbedded(location, this);
    Q_EMIT bodyChanged();
    // The old board goes only after bodyChanged() has let the screen switch to the new one, and
    // deleteLater() keeps it alive until control is back in the event loop.
    if (old)
        old->deleteLater();
}

QVariantList KdsHomeController::tabs()
{
    // Fixed texts of the bar, not localised.
    return {
        QVariantMap{{u"label"_s, u"厨房"_s}, {u"icon"_s, u"kitchen"_s}},
        QVariantMap{{u"label"_s, u"历史出品"_s}, {u"icon"_s, u"history"_s}},
        QVariantMap{{u"label"_s, u"仪表盘"_s}, {u"icon"_s, u"dashboard"_s}},
        QVariantMap{{u"label"_s, u"设置"_s}, {u"icon"_s, u"settings"_s}},
    };
}

QStringList KdsHomeController::pageTitles() const
{
    const KdsLocalizations &texts = m_texts.current();
    // The empty first title keeps the positions in step with tabs(), where 0 is the board itself.
    return {QString(), texts.text(tk::out_history), texts.text(tk::dashboard), texts.text(tk::settings)};
}

int KdsHomeController::countUnserved(const QList<KdsLine> &lines)
{
    int count = 0;
    for (const KdsLine &line : lines) {
        // With 5 ordered, 1 returned and 3 crossed out, 3 < 4 counts the line; a fourth crossing
        // out ends it. Lines are counted, not portions.
        if (line->outNum > 0 && line->crossoutNum < line->salesQty - line->returnQty)
            ++count;
    }
    return count;
}

QString KdsHomeController::badgeTextFor(int count)
{
    if (count <= 0)
        return QString();
    return count < 100 ? QString::number(count) : u"99+"_s;
}

void KdsHomeController::updateBadge()
{
    const int count = countUnserved(m_state.state().salesDetailList);
    // An unchanged count sends no signal, so a refresh that brings the same number leaves the
    // badge alone.
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT badgeChanged();
}

void KdsHomeController::start()
{
    m_refresh.startAutoRefresh();
}

void KdsHomeController::selectTab(int index)
{
    switch (index) {
    case 0:
        if (m_selectedTab != 0) {
            m_selectedTab = 0;
            Q_EMIT selectedTabChanged();
        }
        break;
    case 1:
        // This and the dashboard replace the location with go(), and the selected tab is left as
        // it is.
        m_router.go(routes::kdsHistoryOut);
        break;
    case 2:
        m_router.go(routes::kdsDashboard);
        break;
    case 3:
        // Over the home screen, so that leaving the settings comes back here.
        m_router.push(routes::kdsSettings);
        break;
    default:
        break;
    }
}

} // namespace kds
