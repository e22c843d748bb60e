# The voice settings panel and its widgets.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.cpp)
list(APPEND APP_QML
    features/settings/voice/KdsVoicePanel.qml
    features/settings/voice/VoicePreviewButton.qml
    features/settings/voice/VoiceSegment.qml
    features/settings/voice/VoiceSwitchRow.qml
    features/settings/voice/VoiceTemplateEditor.qml)
