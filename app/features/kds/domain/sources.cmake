list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.h ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_adaptive.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_filters.h ${CMAKE_CURRENT_LIST_DIR}/kds_filters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_records.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_display_scope.h ${CMAKE_CURRENT_LIST_DIR}/kds_display_scope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_enrichment.h ${CMAKE_CURRENT_LIST_DIR}/kds_enrichment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_pages.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_pages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_line_texts.h ${CMAKE_CURRENT_LIST_DIR}/kds_line_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_write_guard.h ${CMAKE_CURRENT_LIST_DIR}/kds_write_guard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_customer_boards.h ${CMAKE_CURRENT_LIST_DIR}/kds_customer_boards.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_sales_merge.h ${CMAKE_CURRENT_LIST_DIR}/kds_sales_merge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_record_texts.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_speech_label.h ${CMAKE_CURRENT_LIST_DIR}/kds_speech_label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_placeholder.h ${CMAKE_CURRENT_LIST_DIR}/voice_placeholder.cpp)

# Printing: job outcomes and display names, dish attribute texts, the printer self-check.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/print_job.h ${CMAKE_CURRENT_LIST_DIR}/print_job.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_attr_utils.h ${CMAKE_CURRENT_LIST_DIR}/kds_attr_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_self_check.h ${CMAKE_CURRENT_LIST_DIR}/printer_self_check.cpp)
