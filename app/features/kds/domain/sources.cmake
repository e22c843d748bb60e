list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.h ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_adaptive.h)

# Printing: job outcomes and display names, dish attribute texts, the printer self-check.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/print_job.h ${CMAKE_CURRENT_LIST_DIR}/print_job.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_attr_utils.h ${CMAKE_CURRENT_LIST_DIR}/kds_attr_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_self_check.h ${CMAKE_CURRENT_LIST_DIR}/printer_self_check.cpp)
