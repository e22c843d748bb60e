# The operations assistant's engine: health sampler, status collection, daily maintenance, the upload token
# and the start-up disk check.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_oss_token_provider.h ${CMAKE_CURRENT_LIST_DIR}/app_oss_token_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance_service.h ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/diagnostics_upload_service.h ${CMAKE_CURRENT_LIST_DIR}/diagnostics_upload_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/disk_alert.h ${CMAKE_CURRENT_LIST_DIR}/disk_alert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/metric_sampler.h ${CMAKE_CURRENT_LIST_DIR}/metric_sampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ops_status.h ${CMAKE_CURRENT_LIST_DIR}/ops_status.cpp
    ${CMAKE_CURRENT_LIST_DIR}/remote_assist_service.h ${CMAKE_CURRENT_LIST_DIR}/remote_assist_service.cpp)
