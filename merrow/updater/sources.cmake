list(APPEND MERROW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/download_service.h ${CMAKE_CURRENT_LIST_DIR}/download_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_updater.h ${CMAKE_CURRENT_LIST_DIR}/app_updater.cpp)
