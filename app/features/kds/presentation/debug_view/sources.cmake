# The boards' debug view: section builders, log entry, JSON copy and the sheet.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_debug_view.h ${CMAKE_CURRENT_LIST_DIR}/kds_debug_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_debug_sheet_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_debug_sheet_controller.cpp)
list(APPEND APP_QML features/kds/presentation/debug_view/KdsDebugSheet.qml)
