# The shell's screens: splash with privacy consent, mode selection, home and about.
set(KDS_ABOUT_WEBSITE "https://www.vazzik.example" CACHE STRING "Maker's web site on the about screen")
set(KDS_ABOUT_ADDRESS "示例市示例区示例路 1 号" CACHE STRING "Maker's address on the about screen")
set(KDS_ABOUT_PHONE "400-000-0000" CACHE STRING "Service telephone on the about screen")
set(KDS_ABOUT_QQ "800000000" CACHE STRING "Instant-messaging service number on the about screen")
set(KDS_ABOUT_RIGHTS "Copyright © 2025 Vazzik. All rights reserved." CACHE STRING "Rights notice on the about screen")
configure_file(${CMAKE_CURRENT_LIST_DIR}/about_info.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/features/shell/about_info.h @ONLY)

list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_about_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_about_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_home_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_home_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_select_model_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_select_model_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_splash_controller.h ${CMAKE_CURRENT_LIST_DIR}/kds_splash_controller.cpp)
list(APPEND APP_QML
    features/shell/KdsAboutPage.qml
    features/shell/KdsHomePage.qml
    features/shell/KdsSelectModelPage.qml
    features/shell/KdsSplashPage.qml)
