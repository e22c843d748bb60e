# The parts of a board visit both kitchen boards share: the cook's actions and their dialogs, and the
# keys of the taps still waiting for their answer.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_actions.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_dialogs.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_board_visit.h ${CMAKE_CURRENT_LIST_DIR}/kds_board_visit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_busy_keys.h ${CMAKE_CURRENT_LIST_DIR}/kds_busy_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_sales_detail.h ${CMAKE_CURRENT_LIST_DIR}/kds_sales_detail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_sales_detail_page.h ${CMAKE_CURRENT_LIST_DIR}/kds_sales_detail_page.cpp)
list(APPEND APP_QML
    features/board_kit/board/KdsQuantityDialog.qml
    features/board_kit/board/KdsRetreatDialog.qml
    features/board_kit/board/KdsSalesDetailDialog.qml
    features/board_kit/board/KdsSalesDetailPage.qml)
