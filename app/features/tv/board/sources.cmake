# The queue-calling board of a television (mode TV).
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tv_board_rules.h ${CMAKE_CURRENT_LIST_DIR}/tv_board_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_number_controller.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_number_controller.cpp)
list(APPEND APP_QML features/tv/board/TvCallNumberPage.qml)
