# The cashier link: transport, facade, envelope and compression, commands (the screens' typed ones among them),
# typed handlers.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cashier_link.h ${CMAKE_CURRENT_LIST_DIR}/cashier_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cashier_commands.h
    ${CMAKE_CURRENT_LIST_DIR}/cashier_messages.h ${CMAKE_CURRENT_LIST_DIR}/cashier_messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_limits.h ${CMAKE_CURRENT_LIST_DIR}/frame_limits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_text_events.h ${CMAKE_CURRENT_LIST_DIR}/json_text_events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_ws_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_ws_message.h ${CMAKE_CURRENT_LIST_DIR}/kds_ws_message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_ws_service.h ${CMAKE_CURRENT_LIST_DIR}/kds_ws_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/streamed_load.h ${CMAKE_CURRENT_LIST_DIR}/streamed_load.cpp
    ${CMAKE_CURRENT_LIST_DIR}/streamed_push.h ${CMAKE_CURRENT_LIST_DIR}/streamed_push.cpp
    ${CMAKE_CURRENT_LIST_DIR}/value_builder.h
    ${CMAKE_CURRENT_LIST_DIR}/link_socket.h ${CMAKE_CURRENT_LIST_DIR}/link_socket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_handlers.h ${CMAKE_CURRENT_LIST_DIR}/message_handlers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_socket_manager.h ${CMAKE_CURRENT_LIST_DIR}/web_socket_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ws_api_service.h ${CMAKE_CURRENT_LIST_DIR}/ws_api_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ws_compression.h ${CMAKE_CURRENT_LIST_DIR}/ws_compression.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ws_message.h ${CMAKE_CURRENT_LIST_DIR}/ws_message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ws_types.h ${CMAKE_CURRENT_LIST_DIR}/ws_types.cpp)
# The WebSocket client's headers (Boost.Beast and Asio) are compiled once, in that file alone.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/link_socket.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
