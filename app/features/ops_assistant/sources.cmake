list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/metric_sampler_config.h ${CMAKE_CURRENT_LIST_DIR}/metric_sampler_config.cpp)
