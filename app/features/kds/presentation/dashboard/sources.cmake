# The dashboard: settings at a glance, order counts, who is logged in, refresh and reset.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_dashboard_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_dashboard_controller.cpp)
list(APPEND APP_QML features/kds/presentation/dashboard/KdsDashboardPage.qml)
