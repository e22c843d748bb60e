# The start-up sequence, the guarded scope and the screen tree's assembly.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/guarded_zone.h ${CMAKE_CURRENT_LIST_DIR}/guarded_zone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_bootstrap.h ${CMAKE_CURRENT_LIST_DIR}/app_bootstrap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_screens.h ${CMAKE_CURRENT_LIST_DIR}/app_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_assembly.h ${CMAKE_CURRENT_LIST_DIR}/shell_assembly.cpp)
