list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/clock.h ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json.h ${CMAKE_CURRENT_LIST_DIR}/json.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_hash.h ${CMAKE_CURRENT_LIST_DIR}/text_hash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/format_quantity.h ${CMAKE_CURRENT_LIST_DIR}/format_quantity.cpp)
