#include "features/board_kit/board/kds_board_visit.h"

#include "core/log/log.h"
#include "engine/orders/kds_shopping_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "features/board_kit/cards/kds_grid_shape.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

using namespace Qt::StringLiterals;

namespace kds {

void kdsReloadOnReconnect(QObject *owner, KdsConnectionNotifier &connection, KdsShoppingService &engine,
                          merrow::ErrorSink errors)
{
    auto lastNonce = std::make_shared<int>(connection.state().reconnectNonce);
    QObject::connect(&connection, &KdsConnectionNotifier::changed, owner, [&connection, &engine, lastNonce, errors] {
        const KdsConnectionState &s = connection.state();
        const bool reload = s.reconnectNonce != *lastNonce && s.connectionState == WsConnectionState::connected;
        *lastNonce = s.reconnectNonce;
        if (!reload)
            return;
        merrow::runDetached(
            [](KdsShoppingService &engine) -> merrow::Task<void> {
                Log::info(u"[KDS] 重连后重新加载销售数据"_s);
                try {
                    co_await engine.loadSalesData();
                } catch (const std::exception &e) {
                    Log::warning(u"[KDS] 重连后加载失败"_s, Json{{"error", QString::fromUtf8(e.what())}});
                }
                engine.getShowData();
            }(engine),
            errors);
    });
}

void kdsBoardFirstLoad(KdsShoppingService &engine, const QString &board, merrow::ErrorSink errors)
{
    merrow::runDetached(
        [](KdsShoppingService &engine, QString board) -> merrow::Task<void> {
            Log::info(u"[KDS] "_s + board + u" 主界面进入，开始 loadSalesData()"_s);
            try {
                co_await engine.loadSalesData();
            } catch (const std::exception &e) {
                Log::info(u"[KDS] "_s + board + u" loadSalesData 异常: "_s + QString::fromUtf8(e.what()));
            }
            Log::info(u"[KDS] "_s + board + u" loadSalesData 完成"_s);
        }(engine, board),
        std::move(errors));
}

double kdsBoardGridRatio(const QString &board, double gridWidth, double gridHeight, int columns, int rows,
                         bool debugMode, QString &lastLine)
{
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
