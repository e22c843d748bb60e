list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/trace_context.h ${CMAKE_CURRENT_LIST_DIR}/trace_context.cpp)
