# Discovery of the cashier PC on the local network: DNS message codec, multicast transport, scanner.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dns_packet.h ${CMAKE_CURRENT_LIST_DIR}/dns_packet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdns_transport.h ${CMAKE_CURRENT_LIST_DIR}/mdns_transport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdns_scanner.h ${CMAKE_CURRENT_LIST_DIR}/mdns_scanner.cpp)
