# The cloud HTTP client and the request helper shared with the updater and the diagnostics upload.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/network_call.h ${CMAKE_CURRENT_LIST_DIR}/network_call.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_framework.h ${CMAKE_CURRENT_LIST_DIR}/http_framework.cpp)
