# The texts of the crash handler's pages.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_crash_strings.h ${CMAKE_CURRENT_LIST_DIR}/kds_crash_strings.cpp)
