# The login screen, its LAN search and update gate.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_dialogs_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_rules.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_scan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_update_gate.h ${CMAKE_CURRENT_LIST_DIR}/kds_update_gate.cpp)
list(APPEND APP_QML
    features/login/KdsLoginPage.qml
    features/login/KdsUpdateGateOverlay.qml)
