# The shell wired on fakes (configuration, texts, router with the shell's screens, dialogs, window host),
# its root window offscreen, the scenes that the screen tests and the screenshot tool render, and the
# application's databases in a sandbox (shell_fixture.h).
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shell_rig.h ${CMAKE_CURRENT_LIST_DIR}/shell_rig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_stage.h ${CMAKE_CURRENT_LIST_DIR}/shell_stage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/board_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fit_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_trace_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demo_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_fixture.h)
