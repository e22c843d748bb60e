# Fake Bluetooth/BLE links and system spooler for the printer connector. The fake network printer and its
# ESC/POS reader are built into kds_fake_cashier (the demo's restaurant has one), which the tests link too.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_printer_links.h ${CMAKE_CURRENT_LIST_DIR}/fake_printer_links.cpp)
