list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/history_scenes.h ${CMAKE_CURRENT_LIST_DIR}/history_scenes.cpp)
