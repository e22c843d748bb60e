list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.cpp)
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_engine_ports.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_state.h ${CMAKE_CURRENT_LIST_DIR}/kds_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_loads.cpp ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_writes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_push_handler.h ${CMAKE_CURRENT_LIST_DIR}/kds_push_handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_refresh_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_refresh_service.cpp)
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.cpp)

# Ticket printing: the kitchen print service with its content and reprints, the job list, the failure
# hub, the printer status holders and the check after login.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_content.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_content.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_provider.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_reprint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job_provider.h ${CMAKE_CURRENT_LIST_DIR}/print_job_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_failure_provider.h ${CMAKE_CURRENT_LIST_DIR}/print_failure_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_status_provider.h ${CMAKE_CURRENT_LIST_DIR}/printer_status_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_bluetooth_status_provider.h
    ${CMAKE_CURRENT_LIST_DIR}/printer_bluetooth_status_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_printer_check.h ${CMAKE_CURRENT_LIST_DIR}/login_printer_check.cpp)
