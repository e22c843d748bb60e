# Failure notices of the boards, and of the screens that change the configuration.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config_save_notice.h ${CMAKE_CURRENT_LIST_DIR}/config_save_notice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_failure_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_failure_notifier.cpp)
