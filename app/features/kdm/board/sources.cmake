# The digital menu board: its controller, the video playback and the page.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kdm_screen_menus_controller.h ${CMAKE_CURRENT_LIST_DIR}/kdm_screen_menus_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kdm_video_playback.h ${CMAKE_CURRENT_LIST_DIR}/kdm_video_playback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kdm_screens.h ${CMAKE_CURRENT_LIST_DIR}/kdm_screens.cpp)
list(APPEND APP_QML features/kdm/board/KdmScreenMenusPage.qml)
