list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/route_paths.h
    ${CMAKE_CURRENT_LIST_DIR}/route_table.h ${CMAKE_CURRENT_LIST_DIR}/route_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/route_guard.h ${CMAKE_CURRENT_LIST_DIR}/route_guard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_route_observer.h ${CMAKE_CURRENT_LIST_DIR}/app_route_observer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/router.h ${CMAKE_CURRENT_LIST_DIR}/router.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_context.h ${CMAKE_CURRENT_LIST_DIR}/screen_registry.cpp)
list(APPEND APP_QML core/router/RouterView.qml core/router/PlaceholderPage.qml core/router/EmbeddedPage.qml)
