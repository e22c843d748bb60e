# The dish monitor.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ksm_dish_monitor_controller.h ${CMAKE_CURRENT_LIST_DIR}/ksm_dish_monitor_controller.cpp)
list(APPEND APP_QML
    features/ksm/KsmDishMonitorPage.qml)
