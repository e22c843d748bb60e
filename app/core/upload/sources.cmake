# The application's provider of object-storage credentials for diagnostic uploads.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_oss_token_provider.h ${CMAKE_CURRENT_LIST_DIR}/app_oss_token_provider.cpp)
