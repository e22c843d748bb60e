# Card rows and visuals of the kitchen boards.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_card_rows.h ${CMAKE_CURRENT_LIST_DIR}/kds_card_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_card_visuals.h ${CMAKE_CURRENT_LIST_DIR}/kds_card_visuals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_grid_shape.h ${CMAKE_CURRENT_LIST_DIR}/kds_grid_shape.cpp)
list(APPEND APP_QML
    features/board_kit/cards/KdsCardLines.qml
    features/board_kit/cards/KdsTimeText.qml
    features/board_kit/cards/KdsWaitBadge.qml)
