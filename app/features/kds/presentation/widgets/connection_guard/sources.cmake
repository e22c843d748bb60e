# The connection guard around the kitchen boards.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_connection_guard_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_connection_guard_controller.cpp)
list(APPEND APP_QML
    features/kds/presentation/widgets/connection_guard/KdsConnectionGuard.qml
    features/kds/presentation/widgets/connection_guard/KdsRefreshMask.qml
    features/kds/presentation/widgets/connection_guard/KdsRefreshOverlay.qml)
