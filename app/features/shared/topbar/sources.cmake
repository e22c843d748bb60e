# The boards' top bar.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_focus_keeper.h ${CMAKE_CURRENT_LIST_DIR}/kds_focus_keeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_input_panel.h ${CMAKE_CURRENT_LIST_DIR}/kds_input_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_top_bar_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_top_bar_controller.cpp)
list(APPEND APP_QML
    features/shared/topbar/KdsAreaChip.qml
    features/shared/topbar/KdsDisplayModeTabs.qml
    features/shared/topbar/KdsFilterChipGroup.qml
    features/shared/topbar/KdsMakeModeTabs.qml
    features/shared/topbar/KdsSearchBar.qml
    features/shared/topbar/KdsTopBar.qml)
