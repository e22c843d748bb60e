list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kdm_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kdm_state_notifier.cpp)
