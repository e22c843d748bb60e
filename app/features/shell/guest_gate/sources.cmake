# The staff password check in front of the staff actions of screens that guests can touch.
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/staff_password_gate.h ${CMAKE_CURRENT_LIST_DIR}/staff_password_gate.cpp)
list(APPEND APP_QML features/shell/guest_gate/StaffPasswordDialog.qml)
