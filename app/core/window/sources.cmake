# The main window's manager.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/window_manager.h ${CMAKE_CURRENT_LIST_DIR}/window_manager.cpp)
