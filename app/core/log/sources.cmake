# The application's log facade and structured log queue.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_log_queue.h ${CMAKE_CURRENT_LIST_DIR}/app_log_queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_logger.h ${CMAKE_CURRENT_LIST_DIR}/app_logger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log.h ${CMAKE_CURRENT_LIST_DIR}/log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_entry.h ${CMAKE_CURRENT_LIST_DIR}/log_entry.cpp)
