# The fake network printer (also built into tools/fake_cashier) and its ESC/POS reader.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/escpos_reader.h ${CMAKE_CURRENT_LIST_DIR}/escpos_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_network_printer.h ${CMAKE_CURRENT_LIST_DIR}/fake_network_printer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_printer_links.h ${CMAKE_CURRENT_LIST_DIR}/fake_printer_links.cpp)
