# The diagnostics upload and clear-cache dialogs (settings, operations assistant, crash details).
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/diagnostics_dialogs.h ${CMAKE_CURRENT_LIST_DIR}/diagnostics_dialogs.cpp)
list(APPEND APP_QML
    features/shared/diagnostics/UploadChoiceDialog.qml
    features/shared/diagnostics/UploadProgressDialog.qml)
