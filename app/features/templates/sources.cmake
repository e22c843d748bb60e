# The ticket template list with its card previews, and the template editor shown over it.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/template_preview_rows.h ${CMAKE_CURRENT_LIST_DIR}/template_preview_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_list_controller.h ${CMAKE_CURRENT_LIST_DIR}/template_list_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_property_panel.h
    ${CMAKE_CURRENT_LIST_DIR}/template_editor_controller.h ${CMAKE_CURRENT_LIST_DIR}/template_editor_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_editor_panel.cpp)
list(APPEND APP_QML
    features/templates/KdsPrintTemplatePage.qml
    features/templates/TemplateEditorView.qml
    features/templates/TemplatePreview.qml
    features/templates/TemplateNameField.qml
    features/templates/TemplatePreviewDialogContent.qml)
