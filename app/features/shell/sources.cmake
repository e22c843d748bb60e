# The shell's screens: splash with privacy consent, mode selection, home, side drawer and about.
set(KDS_ABOUT_WEBSITE "https://www.vazzik.example" CACHE STRING "Maker's web site on the about screen")
set(KDS_ABOUT_ADDRESS "示例市示例区示例路 1 号" CACHE STRING "Maker's address on the about screen")
set(KDS_ABOUT_PHONE "400-000-0000" CACHE STRING "Service telephone on the about screen")
set(KDS_ABOUT_QQ "800000000" CACHE STRING "Instant-messaging service number on the about screen")
set(KDS_ABOUT_RIGHTS "Copyright © 2025 Vazzik. All rights reserved." CACHE STRING "Rights notice on the about screen")
configure_file(${CMAKE_CURRENT_LIST_DIR}/about_info.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/shell/about_info.h @ONLY)

set(_shell_dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND APP_SOURCES
    ${_shell_dir}/shell_hooks.h
    ${_shell_dir}/kds_init_notifier.h ${_shell_dir}/kds_init_notifier.cpp
    ${_shell_dir}/kds_splash_controller.h ${_shell_dir}/kds_splash_controller.cpp
    ${_shell_dir}/kds_select_model_controller.h ${_shell_dir}/kds_select_model_controller.cpp
    ${_shell_dir}/kds_home_controller.h ${_shell_dir}/kds_home_controller.cpp
    ${_shell_dir}/app_drawer_controller.h ${_shell_dir}/app_drawer_controller.cpp
    ${_shell_dir}/kds_about_controller.h ${_shell_dir}/kds_about_controller.cpp
    ${_shell_dir}/shell_screens.h ${_shell_dir}/shell_screens.cpp)
list(APPEND APP_QML
    features/shell/KdsSplashPage.qml features/shell/KdsSelectModelPage.qml features/shell/KdsHomePage.qml
    features/shell/AppDrawer.qml features/shell/KdsAboutPage.qml)
