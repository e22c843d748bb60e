# Small helpers: dates, ids, media addresses.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/date_utils.h ${CMAKE_CURRENT_LIST_DIR}/date_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/id_generator.h ${CMAKE_CURRENT_LIST_DIR}/id_generator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_address.h ${CMAKE_CURRENT_LIST_DIR}/media_address.cpp)
