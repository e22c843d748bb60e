# Recording stand-ins of the voice and printing services for the order engine's tests, and the engine over them.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/engine_over.h ${CMAKE_CURRENT_LIST_DIR}/recording_announcements.h
    ${CMAKE_CURRENT_LIST_DIR}/recording_printing.h)
