# The queue-calling TV board and its settings page.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tv_board_rules.h ${CMAKE_CURRENT_LIST_DIR}/tv_board_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_number_controller.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_number_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_controller.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings_controller.cpp)
list(APPEND APP_QML
    features/tv/TvCallNumberPage.qml
    features/tv/TvCallSettingsPage.qml
    features/tv/TvColorPicker.qml)
