#pragma once

#include "core/app_export.h"
#include "engine/config/kds_config_notifier.h"
#include "features/board_kit/debug_view/kds_debug_view.h"

#include <QMetaType>
#include <QObject>

namespace kds {

// What a long press in debug mode shows the inspector: the record under the finger and the board's context.
struct KdsInspectTarget
{
    QString kind = {}; // "dish", "order", "table" or "line"
    std::optional<SalesDetail> line = std::nullopt;
    std::optional<Salesh> order = std::nullopt;
    std::optional<SalesTable> table = std::nullopt;
    // The dish lines an order or table card shows.
    QList<KdsLine> lines = {};
    int viewMode = 0;
    int makeStatus = 0;
    bool dualFlow = false;
    // A dish line's view name; empty: the board's own by-table or by-order view.
    QString viewName = {};
};

// The debug view of a long press on a kitchen board: the dish card's, the order or table card's, or a dish
// line's view, with the board's stage and view at the press.
KDS_APP_EXPORT KdsDebugView boardDebugViewOf(const KdsInspectTarget &target, const KdsConfig &config);

// Opens the debug view on every long press the board reports (debug mode only reports them). Board: a
// kitchen board with the signal inspectorRequested(KdsInspectTarget).
template <typename Board>
void showBoardDebugViews(Board &board, KdsDebugInspector::Deps deps, const KdsConfigNotifier &config)
{
    QObject::connect(&board, &Board::inspectorRequested, &board,
                     [inspector = KdsDebugInspector(deps), &config](const KdsInspectTarget &target) {
                         const KdsDebugView view = boardDebugViewOf(target, config.state());
                         if (!view.sections.isEmpty())
                             inspector.show(view);
                     });
}

} // namespace kds

Q_DECLARE_METATYPE(kds::KdsInspectTarget)
