list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_fields.h ${CMAKE_CURRENT_LIST_DIR}/map_read.h ${CMAKE_CURRENT_LIST_DIR}/map_read.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sales_detail.h ${CMAKE_CURRENT_LIST_DIR}/sales_detail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/salesh.h ${CMAKE_CURRENT_LIST_DIR}/salesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sales_table.h ${CMAKE_CURRENT_LIST_DIR}/sales_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue_models.h ${CMAKE_CURRENT_LIST_DIR}/queue_models.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_models.h ${CMAKE_CURRENT_LIST_DIR}/kds_models.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config.h ${CMAKE_CURRENT_LIST_DIR}/kds_config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_fields.h
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue_call_log.h ${CMAKE_CURRENT_LIST_DIR}/queue_call_log.cpp)
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_scope.h ${CMAKE_CURRENT_LIST_DIR}/display_scope.cpp)
