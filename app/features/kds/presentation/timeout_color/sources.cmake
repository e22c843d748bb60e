# The control that shows and changes one timeout colour setting, and its sheet of swatches.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_timeout_color_picker.h ${CMAKE_CURRENT_LIST_DIR}/kds_timeout_color_picker.cpp)
list(APPEND APP_QML
    features/kds/presentation/timeout_color/KdsTimeoutColorPicker.qml
    features/kds/presentation/timeout_color/KdsTimeoutColorSheet.qml)
