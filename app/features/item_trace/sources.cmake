# The item trace screen: the search over the local trace and its timelines with their anomaly rules.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/item_trace_timelines.h ${CMAKE_CURRENT_LIST_DIR}/item_trace_timelines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_item_trace_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_item_trace_controller.cpp)
list(APPEND APP_QML
    features/item_trace/KdsItemTracePage.qml)
