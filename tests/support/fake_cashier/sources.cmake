# The scriptable fake cashier PC and a small restaurant's data: one library (CMakeLists.txt beside this
# file) that the tests and the fake_cashier program both link.
list(APPEND KDS_FAKE_CASHIER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_cashier.h ${CMAKE_CURRENT_LIST_DIR}/fake_cashier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant.h ${CMAKE_CURRENT_LIST_DIR}/fake_restaurant.cpp)
