# A datagram transport without a network for the discovery tests.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_mdns_transport.h ${CMAKE_CURRENT_LIST_DIR}/fake_mdns_transport.cpp)
