# The LAN search for the cashier PC (multicast DNS).
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dns_packet.h ${CMAKE_CURRENT_LIST_DIR}/dns_packet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdns_scanner.h ${CMAKE_CURRENT_LIST_DIR}/mdns_scanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdns_transport.h ${CMAKE_CURRENT_LIST_DIR}/mdns_transport.cpp)
