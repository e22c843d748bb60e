list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialog_service.h ${CMAKE_CURRENT_LIST_DIR}/dialog_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_root.h ${CMAKE_CURRENT_LIST_DIR}/shell_root.cpp)
list(APPEND APP_QML core/ui/KdsIcon.qml core/ui/KdsTitleBar.qml core/ui/DialogHost.qml)
