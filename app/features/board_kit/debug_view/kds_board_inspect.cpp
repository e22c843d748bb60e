/*
 * Picks the debug view that matches a pressed record and has KdsDebugInspector build it. A target
 * without a usable record gives a view with no sections, which showBoardDebugViews takes as
 * nothing to open.
 */
#include "features/board_kit/debug_view/kds_board_inspect.h"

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
    // An order or table target whose record is absent also falls through to here.
    if (!target.line)
        return {};
    if (target.kind == u"dish"_s)
        return KdsDebugInspector::dishCardView(*target.line, config, target.dualFlow, target.makeStatus);
    // Only a detail row needs a view name passed in; the card builders set their own.
    QString viewName = target.viewName;
    if (viewName.isEmpty())
        viewName = DisplayItemMode(target.viewMode) == DisplayItemMode::byTable ? u"按桌"_s : u"按单"_s;
    return KdsDebugInspector::detailRowView(*target.line, config, target.dualFlow, target.makeStatus, viewName);
}

} // namespace kds
