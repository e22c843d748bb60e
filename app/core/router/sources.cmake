# Routing: the route table, the router, its guard and observer, the page host.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_route_observer.h ${CMAKE_CURRENT_LIST_DIR}/app_route_observer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/route_guard.h ${CMAKE_CURRENT_LIST_DIR}/route_guard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/route_paths.h
    ${CMAKE_CURRENT_LIST_DIR}/route_table.h ${CMAKE_CURRENT_LIST_DIR}/route_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/router.h ${CMAKE_CURRENT_LIST_DIR}/router.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_tools.h ${CMAKE_CURRENT_LIST_DIR}/screen_tools.cpp)
list(APPEND APP_QML
    core/router/EmbeddedPage.qml
    core/router/PlaceholderPage.qml
    core/router/RouterView.qml)
