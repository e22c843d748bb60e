# The sold-out list: its rules, the controller and the page.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_sold_out_rules.h ${CMAKE_CURRENT_LIST_DIR}/kds_sold_out_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_sold_out_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_sold_out_controller.cpp)
list(APPEND APP_QML features/soldout/KdsCommodityStockPage.qml)
