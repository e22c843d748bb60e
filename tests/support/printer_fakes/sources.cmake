list(APPEND KDS_TEST_SUPPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/printer_scenes.h
     ${CMAKE_CURRENT_LIST_DIR}/printer_scenes.cpp)
