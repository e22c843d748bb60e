# The boards' top bar.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_focus_keeper.h ${CMAKE_CURRENT_LIST_DIR}/kds_focus_keeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_input_panel.h ${CMAKE_CURRENT_LIST_DIR}/kds_input_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_top_bar_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_top_bar_controller.cpp)
list(APPEND APP_QML
    features/board_kit/topbar/KdsAreaChip.qml
    features/board_kit/topbar/KdsDisplayModeTabs.qml
    features/board_kit/topbar/KdsFilterChipGroup.qml
    features/board_kit/topbar/KdsMakeModeTabs.qml
    features/board_kit/topbar/KdsSearchBar.qml
    features/board_kit/topbar/KdsTopBar.qml)
