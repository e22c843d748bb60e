list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_flex_wrap.h ${CMAKE_CURRENT_LIST_DIR}/kds_flex_wrap.cpp)
list(APPEND APP_QML
    features/kds/presentation/widgets/KdsVoicePanel.qml
    features/kds/presentation/widgets/VoiceSwitchRow.qml
    features/kds/presentation/widgets/VoicePreviewButton.qml
    features/kds/presentation/widgets/VoiceSegment.qml
    features/kds/presentation/widgets/VoiceTemplateEditor.qml)
