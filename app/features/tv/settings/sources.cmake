# The TV call settings page and its colour picker.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_controller.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_controller.cpp)
list(APPEND APP_QML features/tv/settings/TvCallSettingsPage.qml features/tv/settings/TvColorPicker.qml)
