# The operations assistant screen and its cards, and the remote-assistance screen.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/history_trend_controller.h ${CMAKE_CURRENT_LIST_DIR}/history_trend_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ops_assistant_controller.h ${CMAKE_CURRENT_LIST_DIR}/ops_assistant_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/remote_assist_controller.h ${CMAKE_CURRENT_LIST_DIR}/remote_assist_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sampler_config_controller.h ${CMAKE_CURRENT_LIST_DIR}/sampler_config_controller.cpp)
list(APPEND APP_QML
    features/ops/HistoryTrendCard.qml
    features/ops/KdsOpsAssistantPage.qml
    features/ops/KdsRemoteAssistPage.qml
    features/ops/MetricRing.qml
    features/ops/SamplerConfigCard.qml)
