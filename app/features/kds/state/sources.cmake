list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.cpp)
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_engine_ports.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_state.h ${CMAKE_CURRENT_LIST_DIR}/kds_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.cpp)
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.cpp)
