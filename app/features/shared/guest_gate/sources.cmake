# The staff password asked to leave a guest mode.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/staff_password_gate.h ${CMAKE_CURRENT_LIST_DIR}/staff_password_gate.cpp)
list(APPEND APP_QML
    features/shared/guest_gate/StaffPasswordDialog.qml)
