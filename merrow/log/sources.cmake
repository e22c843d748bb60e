list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/console.h ${CMAKE_CURRENT_LIST_DIR}/console.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fifo_lock.h
    ${CMAKE_CURRENT_LIST_DIR}/gzip.h ${CMAKE_CURRENT_LIST_DIR}/gzip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_service.h ${CMAKE_CURRENT_LIST_DIR}/log_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_outputs.h ${CMAKE_CURRENT_LIST_DIR}/log_outputs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_log_output.h ${CMAKE_CURRENT_LIST_DIR}/file_log_output.cpp)
