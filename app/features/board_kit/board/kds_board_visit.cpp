/*
 * Runs the two sales loads of a board visit and keeps its grid and pager state. Constructing a
 * visit hooks the reload to the connection's changes; start() then begins the auto refresh and the
 * first load. Both loads are detached tasks that catch a failed load themselves, so callers never
 * wait for them. The grid part hands the measured size to the shared shape function, which keeps
 * its last logged line in the visit.
 */
#include "features/board_kit/board/kds_board_visit.h"

#include "core/log/log.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "features/board_kit/board/board_session.h"
#include "features/board_kit/cards/kds_grid_shape.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Connects with owner as the context object, so the reload ends with the owner. The three services
// are held by reference and must outlive both the connection and a load still running.
void boardReloadOnReconnect(QObject *owner, KdsConnectionNotifier &connection, KdsOrderLoads &loads,
                            KdsOrderDisplay &display, merrow::ErrorSink errors)
{
    // The nonce of this moment is the baseline, so reconnects from before the visit reload
    // nothing. It sits behind a shared pointer because the lambda's own captures are const.
    auto lastNonce = std::make_shared<int>(connection.state().reconnectNonce);
    QObject::connect(
        &connection, &KdsConnectionNotifier::changed, owner, [&connection, &loads, &display, lastNonce, errors] {
            const KdsConnectionState &s = connection.state();
            // With 3 kept, nonce 4 on a connected link reloads once, and a further change still
            // carrying 4 does not. The nonce is recorded on the next line even when the link is
            // not connected.
            const bool reload = s.reconnectNonce != *lastNonce && s.connectionState == WsConnectionState::connected;
            *lastNonce = s.reconnectNonce;
            if (!reload)
                return;
            // The coroutine lambda captures nothing: parameters live in the coroutine's frame,
            // whereas captures would die with the temporary lambda at its first suspension.
            merrow::runDetached(
                [](KdsOrderLoads &loads, KdsOrderDisplay &display) -> merrow::Task<void> {
                    Log::info(u"[KDS] 重连后重新加载销售数据"_s);
                    bool loaded = false;
                    try {
                        loaded = co_await loads.loadSalesData();
                    } catch (const std::exception &e) {
                        Log::warning(u"[KDS] 重连后加载失败"_s, Json{{"error", QString::fromUtf8(e.what())}});
                    }
                    // The board redraws once after every reconnect: a load redisplays what it brought, and
                    // without one the board redraws what it holds (the reconnect is no change of the state).
                    if (!loaded)
                        display.getShowData();
                }(loads, display),
                errors);
        });
}

void boardFirstLoad(KdsOrderLoads &loads, const QString &board, merrow::ErrorSink errors)
{
    // The board name is taken by value, so the frame owns it while the load is suspended.
    merrow::runDetached(
        [](KdsOrderLoads &loads, QString board) -> merrow::Task<void> {
            Log::info(u"[KDS] "_s + board + u" 主界面进入，开始 loadSalesData()"_s);
            try {
                co_await loads.loadSalesData();
            } catch (const std::exception &e) {
                Log::info(u"[KDS] "_s + board + u" loadSalesData 异常: "_s + QString::fromUtf8(e.what()));
            }
            Log::info(u"[KDS] "_s + board + u" loadSalesData 完成"_s);
        }(loads, board),
        std::move(errors));
}

} // namespace

BoardVisit::BoardVisit(QObject *owner, QString board, const BoardSession &session)
    : m_board(std::move(board))
    , m_loads(session.loads)
    , m_refresh(session.refresh)
    , m_errors(session.tools.errors)
{
    boardReloadOnReconnect(owner, session.connection, session.loads, session.display, session.tools.errors);
}

bool BoardVisit::start()
{
    if (m_started)
        return false;
    // Set before the work begins, so a repeated call cannot start a second refresh or load.
    m_started = true;
    m_refresh.startAutoRefresh();
    boardFirstLoad(m_loads, m_board, m_errors);
    return true;
}

bool BoardVisit::setGridSize(double width, double height)
{
    if (width == m_gridWidth && height == m_gridHeight)
        return false;
    m_gridWidth = width;
    m_gridHeight = height;
    return true;
}

void BoardVisit::updateAspect(int columns, int rows, bool debugMode)
{
    m_cellAspect = kdsBoardGridRatio(m_board, m_gridWidth, m_gridHeight, columns, rows, debugMode, m_lastLayoutLine);
}

int BoardVisit::clampPage(int available)
{
    // Page 4 of 3 available becomes 2; with none available it becomes 0, not -1. m_pages is left
    // as it is.
    if (m_page >= available)
        m_page = std::max(0, available - 1);
    return m_page;
}

bool BoardVisit::turn(int step)
{
    // A step of 0 counts as forward. With m_pages at 0 neither direction is possible.
    if (step < 0 ? !canPrev() : !canNext())
        return false;
    m_page += step < 0 ? -1 : 1;
    return true;
}

QString BoardVisit::pageText() const
{
    return QString::number(m_page + 1) + u" / "_s + QString::number(m_pages);
}

double kdsBoardGridRatio(const QString &board, double gridWidth, double gridHeight, int columns, int rows,
                         bool debugMode, QString &lastLine)
{
    // Stays 0 × 0 when there is no primary screen, and the shape function receives that.
    QSize screen(0, 0);
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->size();
    const KdsGridShape layout = kdsGridShape(gridWidth, gridHeight, columns, rows, screen);
    if (debugMode && layout.line != lastLine) {
        lastLine = layout.line;
        Log::info(u"[KDS布局] "_s + board + u' ' + layout.line);
    }
    return layout.ratio;
}

} // namespace kds
