# Kitchen tickets: templates and renderer, content, print service, jobs, local printers, printer status and checks.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_content.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_content.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_provider.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_reprint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/local_printers.h ${CMAKE_CURRENT_LIST_DIR}/local_printers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_printer_check.h ${CMAKE_CURRENT_LIST_DIR}/login_printer_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_failure_provider.h ${CMAKE_CURRENT_LIST_DIR}/print_failure_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job_provider.h ${CMAKE_CURRENT_LIST_DIR}/print_job_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job_record.h ${CMAKE_CURRENT_LIST_DIR}/print_job_record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_samples.h ${CMAKE_CURRENT_LIST_DIR}/print_samples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_service.h ${CMAKE_CURRENT_LIST_DIR}/print_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_template.h ${CMAKE_CURRENT_LIST_DIR}/print_template.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_template_renderer.h ${CMAKE_CURRENT_LIST_DIR}/print_template_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_bluetooth_status_provider.h ${CMAKE_CURRENT_LIST_DIR}/printer_bluetooth_status_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_self_check.h ${CMAKE_CURRENT_LIST_DIR}/printer_self_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_status_provider.h ${CMAKE_CURRENT_LIST_DIR}/printer_status_provider.cpp)
