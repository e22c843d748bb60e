# The application's database facade, its schema, its table classes and records, and the display-scope
# rows kept in step with the configuration.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_schema_provider.h ${CMAKE_CURRENT_LIST_DIR}/kds_schema_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer.h ${CMAKE_CURRENT_LIST_DIR}/printer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job.h ${CMAKE_CURRENT_LIST_DIR}/print_job.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_trace.h ${CMAKE_CURRENT_LIST_DIR}/item_trace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_scope_dao.h ${CMAKE_CURRENT_LIST_DIR}/display_scope_dao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_database.h ${CMAKE_CURRENT_LIST_DIR}/kds_database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_scope_sync.h ${CMAKE_CURRENT_LIST_DIR}/display_scope_sync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_dao.h ${CMAKE_CURRENT_LIST_DIR}/log_dao.cpp)
