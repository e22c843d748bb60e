# The printer screens: management, edit with its searches and test print, raw consoles, the cashier's forms.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/printer_view_rules.h ${CMAKE_CURRENT_LIST_DIR}/printer_view_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_test_print.h ${CMAKE_CURRENT_LIST_DIR}/printer_test_print.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_console_controller.h ${CMAKE_CURRENT_LIST_DIR}/printer_console_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_device_controller.h ${CMAKE_CURRENT_LIST_DIR}/printer_device_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_edit_controller.h ${CMAKE_CURRENT_LIST_DIR}/printer_edit_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cashier_printer_form_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/cashier_printer_form_controller.cpp)
list(APPEND APP_QML
    features/printers/KdsPrinterDevicePage.qml
    features/printers/KdsPrinterEditPage.qml
    features/printers/CashierPrinterFormPage.qml
    features/printers/PrinterWaitDialog.qml
    features/printers/PrinterPickDialog.qml
    features/printers/PrinterConsoleDialog.qml)
