# The pickup board.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kqd_fast_foods_controller.h ${CMAKE_CURRENT_LIST_DIR}/kqd_fast_foods_controller.cpp)
list(APPEND APP_QML
    features/kqd/KqdFastFoodsPage.qml)
