# Daily maintenance, the upload token and the start-up disk check.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_oss_token_provider.h ${CMAKE_CURRENT_LIST_DIR}/app_oss_token_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance_service.h ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/disk_alert.h ${CMAKE_CURRENT_LIST_DIR}/disk_alert.cpp)
