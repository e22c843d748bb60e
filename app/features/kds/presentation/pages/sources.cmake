# Ticket templates: the model with its stored form and built-in templates, and the renderer that paper and
# previews share.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/print_template.h ${CMAKE_CURRENT_LIST_DIR}/print_template.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_template_renderer.h ${CMAKE_CURRENT_LIST_DIR}/print_template_renderer.cpp)
