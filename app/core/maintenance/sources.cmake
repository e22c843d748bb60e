# The application's daily clean-up of old print jobs and item-trace rows.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance_service.h ${CMAKE_CURRENT_LIST_DIR}/daily_maintenance_service.cpp)
