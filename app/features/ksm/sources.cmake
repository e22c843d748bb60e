list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ksm_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/ksm_state_notifier.cpp)
