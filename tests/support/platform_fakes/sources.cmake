# Fakes of the platform layer and the in-process HTTP peer.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_command_runner.h ${CMAKE_CURRENT_LIST_DIR}/fake_command_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_system.h ${CMAKE_CURRENT_LIST_DIR}/fake_system.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fake_device_environment.h ${CMAKE_CURRENT_LIST_DIR}/fake_device_environment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_peer.h ${CMAKE_CURRENT_LIST_DIR}/http_peer.cpp)
