# The start-up disk alert's dialog.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/disk_space_alert_dialog.h ${CMAKE_CURRENT_LIST_DIR}/disk_space_alert_dialog.cpp)
list(APPEND APP_QML
    features/shared/disk_alert/DiskSpaceAlertDialog.qml)
