list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_notifier.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_notifier.cpp)
