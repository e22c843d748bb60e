list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/log_service.h ${CMAKE_CURRENT_LIST_DIR}/log_service.cpp)
