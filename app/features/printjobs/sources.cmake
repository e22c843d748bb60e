# The print-job list with its reprint, retention and clear dialogs.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/print_job_list_controller.h ${CMAKE_CURRENT_LIST_DIR}/print_job_list_controller.cpp)
list(APPEND APP_QML
    features/printjobs/KdsPrintJobPage.qml
    features/printjobs/PrintJobRetentionField.qml)
