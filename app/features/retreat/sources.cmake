# The return page: its controller with the quantity keypad, the page and the keypad.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_retreat_food_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_retreat_food_controller.cpp)
list(APPEND APP_QML
    features/retreat/KdsRetreatFoodPage.qml
    features/retreat/KdsRetreatKeypad.qml)
