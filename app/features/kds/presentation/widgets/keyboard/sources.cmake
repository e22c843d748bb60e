# The on-screen keypad field used by every text entry of the touch screens.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_keyboard_logic.h ${CMAKE_CURRENT_LIST_DIR}/kds_keyboard_logic.cpp)
list(APPEND APP_QML
    features/kds/presentation/widgets/keyboard/KdsKeyboardField.qml
    features/kds/presentation/widgets/keyboard/KdsCustomKeyboard.qml)
