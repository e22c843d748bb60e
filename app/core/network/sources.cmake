# The cloud's deployment settings and the token refresh after a 401.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cloud_settings.h ${CMAKE_CURRENT_LIST_DIR}/cloud_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_token_refresher.h ${CMAKE_CURRENT_LIST_DIR}/kds_token_refresher.cpp)
