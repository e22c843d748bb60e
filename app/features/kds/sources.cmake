# The kitchen boards' screen registration.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kds_screens.h ${CMAKE_CURRENT_LIST_DIR}/kds_screens.cpp)
