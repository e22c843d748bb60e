# The engine's floor: the display state and its holder, and the records, filters, texts, print purposes and ports
# that every engine folder shares. It includes no other engine folder.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_attr_utils.h ${CMAKE_CURRENT_LIST_DIR}/kds_attr_utils.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_records.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_engine_ports.h ${CMAKE_CURRENT_LIST_DIR}/kds_engine_ports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_engine_text.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_filters.h ${CMAKE_CURRENT_LIST_DIR}/kds_filters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_orders_lane.h ${CMAKE_CURRENT_LIST_DIR}/kds_orders_lane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.h ${CMAKE_CURRENT_LIST_DIR}/kds_print_type.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_state.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_state_notifier.cpp)
