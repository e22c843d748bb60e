# Start-up wiring: the state container, the service locator and its registrations, the toolkit's logger.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/service_locator.h ${CMAKE_CURRENT_LIST_DIR}/lazy.h
    ${CMAKE_CURRENT_LIST_DIR}/log_service_toolkit_logger.h ${CMAKE_CURRENT_LIST_DIR}/log_service_toolkit_logger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_container.h ${CMAKE_CURRENT_LIST_DIR}/app_container.cpp
    ${CMAKE_CURRENT_LIST_DIR}/configure_dependencies.h ${CMAKE_CURRENT_LIST_DIR}/configure_dependencies.cpp)
