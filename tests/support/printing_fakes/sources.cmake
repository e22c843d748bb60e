# The scenes of the print-job, template list and template editor screens.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/printing_scenes.h ${CMAKE_CURRENT_LIST_DIR}/printing_scenes.cpp)
