# Device information: records, collectors (Windows commands or Linux sources), identity and summary.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/device_records.h ${CMAKE_CURRENT_LIST_DIR}/device_records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windows_output_parsers.h ${CMAKE_CURRENT_LIST_DIR}/windows_output_parsers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux_sources.h ${CMAKE_CURRENT_LIST_DIR}/linux_sources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_environment.h ${CMAKE_CURRENT_LIST_DIR}/device_environment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hardware_collectors.h ${CMAKE_CURRENT_LIST_DIR}/hardware_collectors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/network_collector.h ${CMAKE_CURRENT_LIST_DIR}/network_collector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_info_service.h ${CMAKE_CURRENT_LIST_DIR}/device_info_service.cpp)

# Printers: the ESC/POS ticket builder, hardware status decoding, the connector with its network,
# Bluetooth and BLE links, and the device scans.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/esc_pos_ticket_builder.h ${CMAKE_CURRENT_LIST_DIR}/esc_pos_ticket_builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_hardware_status.h ${CMAKE_CURRENT_LIST_DIR}/printer_hardware_status.cpp
    ${CMAKE_CURRENT_LIST_DIR}/peripheral_models.h
    ${CMAKE_CURRENT_LIST_DIR}/printer_connector_native.h ${CMAKE_CURRENT_LIST_DIR}/printer_connector_native.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bluetooth_printer_links.h ${CMAKE_CURRENT_LIST_DIR}/bluetooth_printer_links.cpp
    ${CMAKE_CURRENT_LIST_DIR}/peripheral_scanner.h ${CMAKE_CURRENT_LIST_DIR}/peripheral_scanner.cpp)
