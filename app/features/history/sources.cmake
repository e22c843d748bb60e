# The served-dish history: its rows and filters, the controller with its actions and the page.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_history_rows.h ${CMAKE_CURRENT_LIST_DIR}/kds_history_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_history_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_history_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_history_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_reprint_choice.h ${CMAKE_CURRENT_LIST_DIR}/kds_reprint_choice.cpp)
list(APPEND APP_QML
    features/history/KdsHistoryOutPage.qml
    features/history/KdsReprintChoiceDialog.qml)
