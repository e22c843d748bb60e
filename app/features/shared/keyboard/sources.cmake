# The on-screen keyboard.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_keyboard_logic.h ${CMAKE_CURRENT_LIST_DIR}/kds_keyboard_logic.cpp)
list(APPEND APP_QML
    features/shared/keyboard/KdsCustomKeyboard.qml
    features/shared/keyboard/KdsKeyboardField.qml)
