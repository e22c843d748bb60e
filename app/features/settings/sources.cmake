# The settings screens: the schema-driven settings page with the theme colour picker, and the quick settings.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_setting_schema.h ${CMAKE_CURRENT_LIST_DIR}/kds_setting_schema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_quick_settings_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_quick_settings_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_settings_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_settings_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/theme_color_picker_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_color_picker_controller.cpp)
list(APPEND APP_QML
    features/settings/KdsQuickSettingsPage.qml
    features/settings/KdsSettingsPage.qml
    features/settings/ThemeColorPicker.qml)
