# Speech and the alarm sound: the speech service over a small engine interface, its broadcast queue, the
# Qt TextToSpeech engine and the Qt Multimedia alarm player.
list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tts_engine.h ${CMAKE_CURRENT_LIST_DIR}/tts_config.h
    ${CMAKE_CURRENT_LIST_DIR}/tts_service.h ${CMAKE_CURRENT_LIST_DIR}/tts_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tts_broadcast_queue.h ${CMAKE_CURRENT_LIST_DIR}/tts_broadcast_queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_tts_engine.h ${CMAKE_CURRENT_LIST_DIR}/qt_tts_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alarm_player.h ${CMAKE_CURRENT_LIST_DIR}/alarm_player.cpp)
