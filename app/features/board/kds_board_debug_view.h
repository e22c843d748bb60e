#pragma once

#include "core/app_export.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/shared/debug_view/kds_debug_view.h"

namespace kds {

class KdsConfigNotifier;

// The debug view of a long press on the normal board: the dish card's, the order or table card's, or a dish
// row's view, with the board's stage and view at the press.
KDS_APP_EXPORT KdsDebugView boardDebugViewOf(const KdsInspectTarget &target, const KdsConfig &config);

// Opens the debug view on every long press the board reports (debug mode only reports them).
KDS_APP_EXPORT void showBoardDebugViews(KdsNormalBoardController &board, KdsDebugInspector::Deps deps,
                                        const KdsConfigNotifier &config);

} // namespace kds
