list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/toolkit_sandbox.h ${CMAKE_CURRENT_LIST_DIR}/toolkit_sandbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_schema.h
    ${CMAKE_CURRENT_LIST_DIR}/coro_test_helpers.h
    ${CMAKE_CURRENT_LIST_DIR}/faulty_vfs.h ${CMAKE_CURRENT_LIST_DIR}/faulty_vfs.cpp)
