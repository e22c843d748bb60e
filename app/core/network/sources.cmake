# The cloud settings read beside the program.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cloud_settings.h ${CMAKE_CURRENT_LIST_DIR}/cloud_settings.cpp)
