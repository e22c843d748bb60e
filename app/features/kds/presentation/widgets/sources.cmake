list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.cpp)
