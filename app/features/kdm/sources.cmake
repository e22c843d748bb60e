# The menu board.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kdm_screen_menus_controller.h ${CMAKE_CURRENT_LIST_DIR}/kdm_screen_menus_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kdm_video_playback.h ${CMAKE_CURRENT_LIST_DIR}/kdm_video_playback.cpp)
list(APPEND APP_QML
    features/kdm/KdmScreenMenusPage.qml)
