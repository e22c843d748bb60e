# The split kitchen board.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_board_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_board_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_split_board_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_reducer.h ${CMAKE_CURRENT_LIST_DIR}/kds_split_reducer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_split_rows.h ${CMAKE_CURRENT_LIST_DIR}/kds_split_rows.cpp)
list(APPEND APP_QML
    features/split/KdsSplitBoardPage.qml
    features/split/KdsSplitPanel.qml)
