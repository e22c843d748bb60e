/*
 * Builds the debug view for a long-pressed card or row from the record carried by the press, and
 * shows it each time the board reports such a press.
 */
#include "features/board/kds_board_debug_view.h"

#include "engine/config/kds_config_notifier.h"

using namespace Qt::StringLiterals;

namespace kds {

KdsDebugView boardDebugViewOf(const KdsInspectTarget &target, const KdsConfig &config)
{
    if (target.kind == u"order"_s && target.order)
        return KdsDebugInspector::orderCardView(*target.order, target.lines, config, target.dualFlow,
                                                target.makeStatus);
    if (target.kind == u"table"_s && target.table)
        return KdsDebugInspector::tableCardView(*target.table, target.lines, config, target.dualFlow,
                                                target.makeStatus);
    // An order or table press without its record also falls through to here, and gives an empty
    // view unless it carries a line.
    if (!target.line)
        return {};
    if (target.kind == u"dish"_s)
        return KdsDebugInspector::dishCardView(*target.line, config, target.dualFlow, target.makeStatus);
    const QString viewName = DisplayItemMode(target.viewMode) == DisplayItemMode::byTable ? u"按桌"_s : u"按单"_s;
    return KdsDebugInspector::detailRowView(*target.line, config, target.dualFlow, target.makeStatus, viewName);
}

void showBoardDebugViews(KdsNormalBoardController &board, KdsDebugInspector::Deps deps, const KdsConfigNotifier &config)
{
    // The lambda keeps its own inspector, while config is held by reference and has to outlive the
    // board, whose end drops the connection.
    QObject::connect(&board, &KdsNormalBoardController::inspectorRequested, &board,
                     [inspector = KdsDebugInspector(deps), &config](const KdsInspectTarget &target) {
                         const KdsDebugView view = boardDebugViewOf(target, config.state());
                         // An empty view, the answer to a press without a record, opens nothing.
                         if (!view.sections.isEmpty())
                             inspector.show(view);
                     });
}

} // namespace kds
