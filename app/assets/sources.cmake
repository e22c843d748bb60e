# Files the screens read at run time: the privacy policy ("{appName}" stands for the application's name),
# the window icon and, where the build machine has it, the icon font of the screens.
list(APPEND APP_RESOURCES assets/privacy_policy.txt)
# The main window's icon (tools/icon/make_app_icon.py makes it, and the executable's icon beside the host).
list(APPEND APP_RESOURCES assets/app_icon.png)

find_file(KDS_ICON_FONT MaterialIcons-Regular.ttf
          PATHS /usr/share/fonts/truetype/material-design-icons-iconfont NO_DEFAULT_PATH)
if(KDS_ICON_FONT)
    set(_kds_icon_font_copy ${CMAKE_CURRENT_BINARY_DIR}/assets/MaterialIcons-Regular.ttf)
    configure_file(${KDS_ICON_FONT} ${_kds_icon_font_copy} COPYONLY)
    set_source_files_properties(${_kds_icon_font_copy} PROPERTIES QT_RESOURCE_ALIAS assets/MaterialIcons-Regular.ttf)
    list(APPEND APP_RESOURCES ${_kds_icon_font_copy})
else()
    message(STATUS "Icon font not found: the screens use the system's 'Material Icons' font if it has one")
endif()

# The timeout alarm (tools/sounds/make_alarm_sound.sh makes it).
list(APPEND APP_RESOURCES assets/sounds/blow.mp3)
# Status-byte bit maps of printer brands, read by the printer status holder.
list(APPEND APP_RESOURCES assets/printer_status.ini)
