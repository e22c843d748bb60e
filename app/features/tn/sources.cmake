# The take-number kiosk.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tn_take_number_controller.h ${CMAKE_CURRENT_LIST_DIR}/tn_take_number_controller.cpp)
list(APPEND APP_QML
    features/tn/TnTakeNumberPage.qml)
