# Device information: records, collectors (Windows commands or Linux sources), identity and summary.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/device_records.h ${CMAKE_CURRENT_LIST_DIR}/device_records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/windows_output_parsers.h ${CMAKE_CURRENT_LIST_DIR}/windows_output_parsers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/linux_sources.h ${CMAKE_CURRENT_LIST_DIR}/linux_sources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_environment.h ${CMAKE_CURRENT_LIST_DIR}/device_environment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hardware_collectors.h ${CMAKE_CURRENT_LIST_DIR}/hardware_collectors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/network_collector.h ${CMAKE_CURRENT_LIST_DIR}/network_collector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_info_service.h ${CMAKE_CURRENT_LIST_DIR}/device_info_service.cpp)
