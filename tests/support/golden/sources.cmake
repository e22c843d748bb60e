# Golden view-model snapshots.
list(APPEND KDS_TEST_SUPPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/golden.h ${CMAKE_CURRENT_LIST_DIR}/golden.cpp)
