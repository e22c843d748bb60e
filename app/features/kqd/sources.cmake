list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kqd_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kqd_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/customer_display_states.h)
