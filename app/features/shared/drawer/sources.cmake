# The side drawer.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_drawer_controller.h ${CMAKE_CURRENT_LIST_DIR}/app_drawer_controller.cpp)
list(APPEND APP_QML
    features/shared/drawer/AppDrawer.qml)
