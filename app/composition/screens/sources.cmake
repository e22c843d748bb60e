# The screen list: every route's name, QML page and the factory of its controller, per feature.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/board_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_trace_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kdm_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kqd_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ksm_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ops_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/placeholder_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scope_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_list.h
    ${CMAKE_CURRENT_LIST_DIR}/served_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tn_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_screens.cpp)
