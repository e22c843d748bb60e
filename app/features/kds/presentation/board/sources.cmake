list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_writes.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_writes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_dialogs.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_actions.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_visit.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_visit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_normal_board_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_normal_board_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_debug_view.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_debug_view.cpp)
list(APPEND APP_QML
    features/kds/presentation/board/KdsQuantityDialog.qml
    features/kds/presentation/board/KdsRetreatDialog.qml
    features/kds/presentation/board/KdsNormalBoardPage.qml)
