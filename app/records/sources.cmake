# Typed records, their map forms and field tables, and their database access.
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/display_scope.h ${CMAKE_CURRENT_LIST_DIR}/display_scope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display_scope_dao.h ${CMAKE_CURRENT_LIST_DIR}/display_scope_dao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_codecs.h
    ${CMAKE_CURRENT_LIST_DIR}/field_form.h ${CMAKE_CURRENT_LIST_DIR}/field_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_table.h
    ${CMAKE_CURRENT_LIST_DIR}/item_trace.h ${CMAKE_CURRENT_LIST_DIR}/item_trace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_trace_push.h ${CMAKE_CURRENT_LIST_DIR}/item_trace_push.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kdm_menu_item.h ${CMAKE_CURRENT_LIST_DIR}/kdm_menu_item.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config.h ${CMAKE_CURRENT_LIST_DIR}/kds_config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.h ${CMAKE_CURRENT_LIST_DIR}/kds_config_codec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_config_fields.h
    ${CMAKE_CURRENT_LIST_DIR}/kds_database.h ${CMAKE_CURRENT_LIST_DIR}/kds_database.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.h ${CMAKE_CURRENT_LIST_DIR}/kds_grid_adaptive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_models.h ${CMAKE_CURRENT_LIST_DIR}/kds_models.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_schema_provider.h ${CMAKE_CURRENT_LIST_DIR}/kds_schema_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kds_voice_adaptive.h
    ${CMAKE_CURRENT_LIST_DIR}/log_dao.h ${CMAKE_CURRENT_LIST_DIR}/log_dao.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_read.h ${CMAKE_CURRENT_LIST_DIR}/map_read.cpp
    ${CMAKE_CURRENT_LIST_DIR}/metric_sample.h ${CMAKE_CURRENT_LIST_DIR}/metric_sample.cpp
    ${CMAKE_CURRENT_LIST_DIR}/metric_sampler_config.h ${CMAKE_CURRENT_LIST_DIR}/metric_sampler_config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_job.h ${CMAKE_CURRENT_LIST_DIR}/print_job.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer.h ${CMAKE_CURRENT_LIST_DIR}/printer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer_link_type.h
    ${CMAKE_CURRENT_LIST_DIR}/queue_call_log.h ${CMAKE_CURRENT_LIST_DIR}/queue_call_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/queue_models.h ${CMAKE_CURRENT_LIST_DIR}/queue_models.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_fields.h ${CMAKE_CURRENT_LIST_DIR}/record_fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sales_detail.h ${CMAKE_CURRENT_LIST_DIR}/sales_detail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sales_table.h ${CMAKE_CURRENT_LIST_DIR}/sales_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/salesh.h ${CMAKE_CURRENT_LIST_DIR}/salesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shared_value.h
    ${CMAKE_CURRENT_LIST_DIR}/staff.h ${CMAKE_CURRENT_LIST_DIR}/staff.cpp
    ${CMAKE_CURRENT_LIST_DIR}/store_master.h ${CMAKE_CURRENT_LIST_DIR}/store_master.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sys_model_type_l10n.h ${CMAKE_CURRENT_LIST_DIR}/sys_model_type_l10n.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings.h ${CMAKE_CURRENT_LIST_DIR}/tv_call_settings.cpp)
