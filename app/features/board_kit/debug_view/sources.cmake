# The debug sheet of a dish or card, and what a board's long press opens in it.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_inspect.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_inspect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_debug_sheet_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_debug_sheet_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_debug_view.h ${CMAKE_CURRENT_LIST_DIR}/kds_debug_view.cpp)
list(APPEND APP_QML
    features/board_kit/debug_view/KdsDebugSheet.qml)
