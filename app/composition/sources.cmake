# The composition root: the container, the dependency configuration, the start-up and the shell's assembly.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_bootstrap.h ${CMAKE_CURRENT_LIST_DIR}/app_bootstrap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_container.h ${CMAKE_CURRENT_LIST_DIR}/app_container.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_screens.h ${CMAKE_CURRENT_LIST_DIR}/app_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/configure_dependencies.h ${CMAKE_CURRENT_LIST_DIR}/configure_dependencies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guarded_zone.h ${CMAKE_CURRENT_LIST_DIR}/guarded_zone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lazy.h
    ${CMAKE_CURRENT_LIST_DIR}/log_service_toolkit_logger.h ${CMAKE_CURRENT_LIST_DIR}/log_service_toolkit_logger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_failure_feedback.h ${CMAKE_CURRENT_LIST_DIR}/print_failure_feedback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_context.h
    ${CMAKE_CURRENT_LIST_DIR}/screen_registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service_locator.h
    ${CMAKE_CURRENT_LIST_DIR}/shell_assembly.h ${CMAKE_CURRENT_LIST_DIR}/shell_assembly.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup_recovery.h ${CMAKE_CURRENT_LIST_DIR}/startup_recovery.cpp)
