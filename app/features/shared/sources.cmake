# Pieces the boards and guest screens share.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_flex_wrap.h ${CMAKE_CURRENT_LIST_DIR}/kds_flex_wrap.cpp)
