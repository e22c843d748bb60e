# The display's configuration holder, its codec, display scope and grid defaults.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/display_scope_sync.h ${CMAKE_CURRENT_LIST_DIR}/display_scope_sync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_display_scope.h ${CMAKE_CURRENT_LIST_DIR}/kds_display_scope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_image_check.h ${CMAKE_CURRENT_LIST_DIR}/print_image_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/template_picture_checks.h ${CMAKE_CURRENT_LIST_DIR}/template_picture_checks.cpp)
