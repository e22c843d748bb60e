list(APPEND KDS_TEST_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_tts_engine.h ${CMAKE_CURRENT_LIST_DIR}/fake_tts_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_scenes.h ${CMAKE_CURRENT_LIST_DIR}/voice_scenes.cpp)
