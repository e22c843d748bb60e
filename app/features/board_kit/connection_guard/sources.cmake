# The connection guard over the boards.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_connection_guard_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_connection_guard_controller.cpp)
list(APPEND APP_QML
    features/board_kit/connection_guard/KdsConnectionGuard.qml
    features/board_kit/connection_guard/KdsRefreshMask.qml
    features/board_kit/connection_guard/KdsRefreshOverlay.qml)
