# The scriptable fake cashier PC, its answer to the LAN search and a small restaurant's data with its kitchen
# printer (the fake network printer and its ESC/POS reader): one library (CMakeLists.txt beside this file)
# that the tests and the fake_cashier program both link.
list(APPEND KDS_FAKE_CASHIER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_cashier.h ${CMAKE_CURRENT_LIST_DIR}/fake_cashier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant.h ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant_queue.h ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant_queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant_pickup.h ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant_pickup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdns_responder.h ${CMAKE_CURRENT_LIST_DIR}/mdns_responder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../fake_printer/escpos_reader.h
    ${CMAKE_CURRENT_LIST_DIR}/../fake_printer/escpos_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../fake_printer/fake_network_printer.h
    ${CMAKE_CURRENT_LIST_DIR}/../fake_printer/fake_network_printer.cpp)
