# The connection guard over the boards.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_connection_guard_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_connection_guard_controller.cpp)
list(APPEND APP_QML
    features/shared/connection_guard/KdsConnectionGuard.qml
    features/shared/connection_guard/KdsRefreshMask.qml
    features/shared/connection_guard/KdsRefreshOverlay.qml)
