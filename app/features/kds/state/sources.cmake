list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.cpp)
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_engine_ports.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_state.h ${CMAKE_CURRENT_LIST_DIR}/kds_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_loads.cpp ${CMAKE_CURRENT_LIST_DIR}/kds_shopping_writes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_push_handler.h ${CMAKE_CURRENT_LIST_DIR}/kds_push_handler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_refresh_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_refresh_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_unwired_ports.h ${CMAKE_CURRENT_LIST_DIR}/kds_unwired_ports.cpp)
list(APPEND APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_audio_service.cpp)
