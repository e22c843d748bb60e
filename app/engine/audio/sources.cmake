# Announcements: voice texts, placeholders and the one voice and sound service.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_speech_label.h ${CMAKE_CURRENT_LIST_DIR}/kds_speech_label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_placeholder.h ${CMAKE_CURRENT_LIST_DIR}/voice_placeholder.cpp)
