list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/toolkit_bridge.h ${CMAKE_CURRENT_LIST_DIR}/toolkit_bridge.cpp)
