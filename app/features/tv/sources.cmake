# The registration of mode TV's screens.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tv_screens.h ${CMAKE_CURRENT_LIST_DIR}/tv_screens.cpp)
