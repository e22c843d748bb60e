# Diagnostics upload: credentials, file collectors and the upload engine.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/oss_token.h ${CMAKE_CURRENT_LIST_DIR}/oss_token.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_file_collector.h ${CMAKE_CURRENT_LIST_DIR}/log_file_collector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_upload_service.h ${CMAKE_CURRENT_LIST_DIR}/log_upload_service.cpp)
