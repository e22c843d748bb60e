# The customer-facing boards' holders and feeds (pickup, monitor, menu, queue-calling).
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/customer_display_states.h
    ${CMAKE_CURRENT_LIST_DIR}/kdm_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kdm_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_customer_boards.h ${CMAKE_CURRENT_LIST_DIR}/kds_customer_boards.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kqd_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kqd_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ksm_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/ksm_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_notifier.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_notifier.cpp)
