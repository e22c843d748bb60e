# The timeout colour picker.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_timeout_color_picker.h ${CMAKE_CURRENT_LIST_DIR}/kds_timeout_color_picker.cpp)
list(APPEND APP_QML
    features/settings/timeout_color/KdsTimeoutColorPicker.qml
    features/settings/timeout_color/KdsTimeoutColorSheet.qml)
