# Small utilities of the application: the date-time text form and generated identifiers.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/date_utils.h ${CMAKE_CURRENT_LIST_DIR}/date_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/id_generator.h ${CMAKE_CURRENT_LIST_DIR}/id_generator.cpp)
