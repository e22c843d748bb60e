# The screen kit: shared QML components, the dialog service, keyed list models, forms, the on-screen keypad,
# the tap gate and screen actions (one tap, one action).
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialog_service.h ${CMAKE_CURRENT_LIST_DIR}/dialog_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_picker.h ${CMAKE_CURRENT_LIST_DIR}/file_picker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_kind.h
    ${CMAKE_CURRENT_LIST_DIR}/form_model.h ${CMAKE_CURRENT_LIST_DIR}/form_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_keyboard_logic.h ${CMAKE_CURRENT_LIST_DIR}/kds_keyboard_logic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keyed_list_model.h ${CMAKE_CURRENT_LIST_DIR}/keyed_list_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_action.h ${CMAKE_CURRENT_LIST_DIR}/screen_action.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_root.h ${CMAKE_CURRENT_LIST_DIR}/shell_root.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tap_gate.h ${CMAKE_CURRENT_LIST_DIR}/tap_gate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signal_if_changed.h)
list(APPEND APP_QML
    core/ui/DialogHost.qml
    core/ui/FormCaptionRow.qml
    core/ui/FormChoiceRow.qml
    core/ui/FormColourRow.qml
    core/ui/FormControlRow.qml
    core/ui/FormDividerRow.qml
    core/ui/FormNoteRow.qml
    core/ui/FormNumberRow.qml
    core/ui/FormSegmentedRow.qml
    core/ui/FormStepperRow.qml
    core/ui/FormSwitchRow.qml
    core/ui/FormTextRow.qml
    core/ui/FormView.qml
    core/ui/KdsFileDialog.qml
    core/ui/KdsBadge.qml
    core/ui/KdsBusyCover.qml
    core/ui/KdsButton.qml
    core/ui/KdsCard.qml
    core/ui/KdsChip.qml
    core/ui/KdsCustomKeyboard.qml
    core/ui/KdsIcon.qml
    core/ui/KdsKeyboardField.qml
    core/ui/KdsNotice.qml
    core/ui/KdsPalette.qml
    core/ui/KdsTabBar.qml
    core/ui/KdsTitleBar.qml)
