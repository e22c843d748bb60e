list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database_error.h ${CMAKE_CURRENT_LIST_DIR}/database_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sql_text.h ${CMAKE_CURRENT_LIST_DIR}/sql_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_gate.h ${CMAKE_CURRENT_LIST_DIR}/write_gate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_category.h ${CMAKE_CURRENT_LIST_DIR}/database_category.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schema_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/database_adapter.h
    ${CMAKE_CURRENT_LIST_DIR}/adapters/sqlite_adapter_base.h ${CMAKE_CURRENT_LIST_DIR}/adapters/sqlite_adapter_base.cpp
    ${CMAKE_CURRENT_LIST_DIR}/adapters/encrypted_sqlite_adapter.h
    ${CMAKE_CURRENT_LIST_DIR}/adapters/encrypted_sqlite_adapter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/adapters/sqlite_database_adapter.h
    ${CMAKE_CURRENT_LIST_DIR}/adapters/sqlite_database_adapter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/schema_migrator.h ${CMAKE_CURRENT_LIST_DIR}/schema_migrator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/multi_database_manager.h ${CMAKE_CURRENT_LIST_DIR}/multi_database_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/base_dao.h)
