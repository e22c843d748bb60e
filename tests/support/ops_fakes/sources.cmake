list(APPEND KDS_TEST_SUPPORT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/disk_alert_scenes.h
     ${CMAKE_CURRENT_LIST_DIR}/disk_alert_scenes.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_cloud.h
     ${CMAKE_CURRENT_LIST_DIR}/fake_cloud.cpp ${CMAKE_CURRENT_LIST_DIR}/ops_scenes.h
     ${CMAKE_CURRENT_LIST_DIR}/ops_scenes.cpp)
