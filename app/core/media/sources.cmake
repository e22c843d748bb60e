# Pictures and videos named by the cashier PC: which addresses may be loaded, the time limit on loading,
# and the guest screens' fixed colours.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_address.h ${CMAKE_CURRENT_LIST_DIR}/media_address.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guest_palette.h)
