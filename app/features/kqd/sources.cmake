list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kqd_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kqd_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/customer_display_states.h)
# The pickup board.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kqd_fast_foods_controller.h
     ${CMAKE_CURRENT_LIST_DIR}/kqd_fast_foods_controller.cpp ${CMAKE_CURRENT_LIST_DIR}/kqd_screens.h
     ${CMAKE_CURRENT_LIST_DIR}/kqd_screens.cpp)
list(APPEND APP_QML features/kqd/KqdFastFoodsPage.qml)
