# The theme, its colour presets and palettes.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_settings.h ${CMAKE_CURRENT_LIST_DIR}/app_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_theme.h ${CMAKE_CURRENT_LIST_DIR}/app_theme.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guest_palette.h
    ${CMAKE_CURRENT_LIST_DIR}/row_palette.h
    ${CMAKE_CURRENT_LIST_DIR}/theme_color_presets.h ${CMAKE_CURRENT_LIST_DIR}/theme_color_presets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tonal_palette.h ${CMAKE_CURRENT_LIST_DIR}/tonal_palette.cpp)
