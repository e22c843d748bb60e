# The login screen: its rules, the forced update gate, the LAN scan and the login flow.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_rules.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_update_gate.h ${CMAKE_CURRENT_LIST_DIR}/kds_update_gate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_scan.cpp)
