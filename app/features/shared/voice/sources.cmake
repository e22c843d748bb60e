# The voice settings panel and its widgets.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_voice_panel_controller.cpp)
list(APPEND APP_QML
    features/shared/voice/KdsVoicePanel.qml
    features/shared/voice/VoicePreviewButton.qml
    features/shared/voice/VoiceSegment.qml
    features/shared/voice/VoiceSwitchRow.qml
    features/shared/voice/VoiceTemplateEditor.qml)
