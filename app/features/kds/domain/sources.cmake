list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.h ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_adaptive.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_speech_label.h ${CMAKE_CURRENT_LIST_DIR}/kds_speech_label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_placeholder.h ${CMAKE_CURRENT_LIST_DIR}/voice_placeholder.cpp)
