# The dashboard.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_dashboard_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_dashboard_controller.cpp)
list(APPEND APP_QML
    features/dashboard/KdsDashboardPage.qml)
