# The login screen: its rules, the forced update gate, the LAN scan, the login flow and its dialogs.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_rules.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_update_gate.h ${CMAKE_CURRENT_LIST_DIR}/kds_update_gate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_scan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/login_screens.h ${CMAKE_CURRENT_LIST_DIR}/login_screens.cpp)
list(APPEND APP_QML features/kds/presentation/login/KdsLoginPage.qml
    features/kds/presentation/login/KdsUpdateGateOverlay.qml)
