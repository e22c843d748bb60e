# The shell wired on fakes (configuration, texts, router with the shell's screens, dialogs, window host),
# its root window offscreen, and the scenes that the screen tests and the screenshot tool render.
list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shell_rig.h ${CMAKE_CURRENT_LIST_DIR}/shell_rig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_stage.h ${CMAKE_CURRENT_LIST_DIR}/shell_stage.cpp)
