list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance.h ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance.cpp)
