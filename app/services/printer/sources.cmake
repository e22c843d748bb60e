# The printer sender: print-data maps to ESC/POS tickets, copies, retries, a queue per printer.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/print_service.h ${CMAKE_CURRENT_LIST_DIR}/print_service.cpp)
