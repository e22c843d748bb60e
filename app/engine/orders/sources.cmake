# The order engine: loads, merge, pages, writes and their guard, pushes, refresh.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_pages.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_pages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_line_writes.h ${CMAKE_CURRENT_LIST_DIR}/kds_line_writes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_enrichment.h ${CMAKE_CURRENT_LIST_DIR}/kds_enrichment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_line_texts.h ${CMAKE_CURRENT_LIST_DIR}/kds_line_texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_push_handler.h ${CMAKE_CURRENT_LIST_DIR}/kds_push_handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_refresh_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_refresh_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_sales_merge.h ${CMAKE_CURRENT_LIST_DIR}/kds_sales_merge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_order_display.h ${CMAKE_CURRENT_LIST_DIR}/kds_order_display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_show_compute.h ${CMAKE_CURRENT_LIST_DIR}/kds_show_compute.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_order_loads.h ${CMAKE_CURRENT_LIST_DIR}/kds_order_loads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_order_writes.h ${CMAKE_CURRENT_LIST_DIR}/kds_order_writes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_trace_rows.h ${CMAKE_CURRENT_LIST_DIR}/kds_trace_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_write_guard.h ${CMAKE_CURRENT_LIST_DIR}/kds_write_guard.cpp)
