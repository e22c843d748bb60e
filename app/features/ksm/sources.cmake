list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ksm_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/ksm_state_notifier.cpp)
# The dish monitor.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ksm_dish_monitor_controller.h
     ${CMAKE_CURRENT_LIST_DIR}/ksm_dish_monitor_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/ksm_screens.h
     ${CMAKE_CURRENT_LIST_DIR}/ksm_screens.cpp)
list(APPEND APP_QML features/ksm/KsmDishMonitorPage.qml)
