# The scriptable fake cashier PC (also built into tools/fake_cashier) and a small restaurant's data.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_cashier.h ${CMAKE_CURRENT_LIST_DIR}/fake_cashier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant.h ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_capture.h)
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mdns_responder.h ${CMAKE_CURRENT_LIST_DIR}/mdns_responder.cpp)
