# The screen list: every route's QML page and the factory of its controller, per feature.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/board_screens.h ${CMAKE_CURRENT_LIST_DIR}/board_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kdm_screens.h ${CMAKE_CURRENT_LIST_DIR}/kdm_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kqd_screens.h ${CMAKE_CURRENT_LIST_DIR}/kqd_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ksm_screens.h ${CMAKE_CURRENT_LIST_DIR}/ksm_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_screens.h ${CMAKE_CURRENT_LIST_DIR}/login_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_screens.h ${CMAKE_CURRENT_LIST_DIR}/shell_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tn_screens.h ${CMAKE_CURRENT_LIST_DIR}/tn_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_screens.h ${CMAKE_CURRENT_LIST_DIR}/tv_screens.cpp)
