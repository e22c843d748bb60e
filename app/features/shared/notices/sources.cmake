# Failure notices of the boards.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_failure_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_failure_notifier.cpp)
