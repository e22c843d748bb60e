# The normal kitchen board.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_normal_board_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_normal_board_controller.cpp)
list(APPEND APP_QML
    features/board/KdsNormalBoardPage.qml)
