# The application's texts of the crash screens.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kds_crash_strings.h ${CMAKE_CURRENT_LIST_DIR}/kds_crash_strings.cpp)
