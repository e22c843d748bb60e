# The session: connection state, start-up progress, the login's share of the display, cloud token refresh.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_connection_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_connection_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_connection_state.h ${CMAKE_CURRENT_LIST_DIR}/kds_connection_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_init_notifier.h ${CMAKE_CURRENT_LIST_DIR}/kds_init_notifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_login_session.h ${CMAKE_CURRENT_LIST_DIR}/kds_login_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_token_refresher.h ${CMAKE_CURRENT_LIST_DIR}/kds_token_refresher.cpp)
