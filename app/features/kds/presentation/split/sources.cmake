list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_reducer.h ${CMAKE_CURRENT_LIST_DIR}/kds_split_reducer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_rows.h ${CMAKE_CURRENT_LIST_DIR}/kds_split_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_board_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_split_board_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_board_actions.cpp)
list(APPEND APP_QML
    features/kds/presentation/split/KdsSplitPanel.qml
    features/kds/presentation/split/KdsSplitBoardPage.qml)
