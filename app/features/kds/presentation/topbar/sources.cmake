list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_input_panel.h ${CMAKE_CURRENT_LIST_DIR}/kds_input_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_focus_keeper.h ${CMAKE_CURRENT_LIST_DIR}/kds_focus_keeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_top_bar_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_top_bar_controller.cpp)
list(APPEND APP_QML
    features/kds/presentation/topbar/KdsSearchBar.qml
    features/kds/presentation/topbar/KdsDisplayModeTabs.qml
    features/kds/presentation/topbar/KdsMakeModeTabs.qml
    features/kds/presentation/topbar/KdsAreaChip.qml
    features/kds/presentation/topbar/KdsFilterChipGroup.qml
    features/kds/presentation/topbar/KdsTopBar.qml)
