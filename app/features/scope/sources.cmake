# The display scope screens: which categories, tables and dishes this display shows, and the dishes' timeouts.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/display_scope_rows.h ${CMAKE_CURRENT_LIST_DIR}/display_scope_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_scope_save.h ${CMAKE_CURRENT_LIST_DIR}/display_scope_save.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_scope_switch_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_scope_switch_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_sku_item_set_controller.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_sku_item_set_controller.cpp)
list(APPEND APP_QML
    features/scope/KdsCategorySetPage.qml
    features/scope/KdsTableSlabSetPage.qml
    features/scope/KdsSkuItemSetPage.qml
    features/scope/SkuBatchTimeoutDialog.qml)
