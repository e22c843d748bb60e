list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/toolkit_bridge.h ${CMAKE_CURRENT_LIST_DIR}/toolkit_bridge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/disk_utils.h ${CMAKE_CURRENT_LIST_DIR}/disk_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/task.h
    ${CMAKE_CURRENT_LIST_DIR}/awaitables.h ${CMAKE_CURRENT_LIST_DIR}/awaitables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aside_thread.h ${CMAKE_CURRENT_LIST_DIR}/aside_thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_aside.h ${CMAKE_CURRENT_LIST_DIR}/release_aside.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thread_handover.h ${CMAKE_CURRENT_LIST_DIR}/thread_handover.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exception_text.h ${CMAKE_CURRENT_LIST_DIR}/exception_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/merrow.h ${CMAKE_CURRENT_LIST_DIR}/merrow.cpp)
