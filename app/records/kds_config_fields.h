#pragma once

// The device configuration's settings, in declaration order (also the order of the map form):
// X(kind, STORAGE_KEY, member, initial value, form). One table drives the record's members, its initial
// record, the map reader, the map writer, equality and, through the form column, how the settings screen
// draws and edits the setting: its control, label, description, options or range and checks
// (records/field_table.h, read and written through RecordForm<KdsConfig>; {} where no screen edits it as a
// field).
//
// Kinds: Bool / Int (strict), Grid0..Grid5 and BaseFz (screen-adaptive; the number is the grid layout's
// position), Minutes, AddWindow (minutes clamped to 1..60), Text / OptText (strict), LangText / EngineText
// (text form of any value), OutModel / SysModel / AlertMode / Priority (enumerations by code),
// Real (a number), AlarmCount (a number clamped to 1..5), TimeoutBool (falls back to NEW_GET_FOOT_NOT),
// AutoInspect (lenient boolean), Sampler (the embedded sampler settings).
#define KDS_CONFIG_FIELDS(X)                                                                                           \
    X(Bool, DY_CPD, dyCpd, true, {})                                                                                   \
    X(Bool, DY_CPD_L, dyCpdL, true, {})                                                                                \
    X(Bool, DY_GKD, dyGkd, true, {})                                                                                   \
    X(Bool, DY_TD, dyTd, true, {})                                                                                     \
    X(Bool, DY_YJD, dyYjd, true, {})                                                                                   \
    X(Bool, DY_JZD, dyJzd, true, {})                                                                                   \
    X(Bool, DY_JCD, dyJcd, true, {})                                                                                   \
    X(Bool, DY_TCD, dyTcd, true, {})                                                                                   \
    X(Int, DY_SPMS, dySpms, 0, {})                                                                                     \
    X(Int, PRINT_JOB_RETENTION_DAYS, printJobRetentionDays, 30, {})                                                    \
    X(Int, DY_SPON, dySpon, 0, {})                                                                                     \
    X(Int, DY_SPOP, dySpop, 0, {})                                                                                     \
    X(Int, DY_SPMO, dySpmo, 0, {})                                                                                     \
    X(Bool, DY_NOTPSTORENAME, dyNotpstorename, false, {})                                                              \
    X(Bool, DY_NOTPMARK, dyNotpmark, false, {})                                                                        \
    X(Bool, DY_NOTPORDERNO, dyNotporderno, false, {})                                                                  \
    X(Bool, DY_NOTPOPTPERSON, dyNotpoptperson, false, {})                                                              \
    X(Bool, DY_NOTPCHANNEL, dyNotpchannel, false, {})                                                                  \
    X(Bool, DY_NOTPTIME, dyNotptime, false, {})                                                                        \
    X(Int, DY_TAGPRINT_SIZE, dyTagprintSize, 0, {})                                                                    \
    X(Int, DY_TAGPRINT_GAP, dyTagprintGap, 0, {})                                                                      \
    X(Bool, DY_NOTSERIAL, dyNotserial, false, {})                                                                      \
    X(Grid0, ROW_NUM, rowNum, 5, integerForm(tk::settings_rows, FieldRange::heldBetween(1, 12)))                       \
    X(Grid1, COLUMN_NUM, columnNum, 4, integerForm(tk::settings_cols, FieldRange::heldBetween(1, 12)))                 \
    X(BaseFz, BASE_FZ, baseFz, 24, choiceForm(tk::settings_base_font_size, fontSizeOptions()))                         \
    X(Int, ITEM_NAME_FZ, itemNameFz, 0,                                                                                \
      choiceForm(tk::settings_item_name_font_size, fontSizeOptions(tk::settings_font_follow_base)))                    \
    X(Int, QTY_FZ, qtyFz, 0,                                                                                           \
      choiceForm(tk::settings_qty_font_size, fontSizeOptions(tk::settings_font_auto_by_screen)))                       \
    X(Int, MARK_FZ, markFz, 0,                                                                                         \
      choiceForm(tk::settings_mark_font_size, fontSizeOptions(tk::settings_font_auto_by_screen)))                      \
    X(Int, DETAIL_FZ, detailFz, 0,                                                                                     \
      choiceForm(tk::settings_detail_font_size, fontSizeOptions(tk::settings_font_auto_by_screen)))                    \
    X(Grid4, SPLIT_ROWS_NUM, splitRowNum, 6, integerForm(tk::settings_rows, FieldRange::heldBetween(1, 12)))           \
    X(Grid5, SPLIT_COLUMNS_NUM, splitColumnNum, 5, integerForm(tk::settings_cols, FieldRange::heldBetween(1, 12)))     \
    X(Int, QUEUE_COLUMNS_NUM, queueColumnsNum, 0, integerForm(tk::settings_cols, FieldRange::heldBetween(0, 12)))      \
    X(Int, QUEUE_BASE_FZ, queueBaseFz, 0,                                                                              \
      choiceForm(tk::settings_base_font_size, fontSizeOptions(tk::settings_font_follow_base)))                         \
    X(OptText, DW_CATEGORY_MAP, dwCategoryMap, std::nullopt, {})                                                       \
    X(OptText, DW_CATEGORY_ISSHOW_MAP, dwCategoryIsshowMap, std::nullopt, {})                                          \
    X(OptText, DW_TABLE_ISSHOW_MAP, dwTableIsshowMap, std::nullopt, {})                                                \
    X(OptText, DW_SKU_ISSHOW_MAP, dwSkuIsshowMap, std::nullopt, {})                                                    \
    X(OutModel, OUT_MODEL_TYPE, outModelType, OutModelType::normal,                                                    \
      choiceForm(tk::settings_production_mode, outModelOptions()))                                                     \
    X(Bool, NEW_GET_FOOT_NOT, newGetFootNot, false, switchForm(tk::settings_new_order_popup))                          \
    X(Text, IS_OPEN_ITEM_SCAN_BARCODE, isOpenItemScanBarcode, u"0"_s,                                                  \
      choiceForm(tk::settings_goods_scan_call, scanBarcodeOptions()))                                                  \
    X(Bool, IS_FIRST_OPEN, isFirstOpen, false, {})                                                                     \
    X(SysModel, SYS_MODEL_TYPE, sysModelType, SysModelType::kds,                                                       \
      choiceForm(tk::settings_system_mode, sysModelOptions()).withOptionText(sysModelOptionText))                      \
    X(OptText, TV_AD_IMAG_LIST, tvAdImagList, std::nullopt, {})                                                        \
    X(Bool, DY_DPBYORDERSHOW, dyDpbyordershow, false, switchForm(tk::settings_print_order_show))                       \
    X(Bool, DY_PWJZFSHOW, dyPwjzfshow, false, switchForm(tk::settings_print_msg_paper))                                \
    X(Int, DY_JCMS, dyJcms, 0, choiceForm(tk::settings_dish_name_mode, dishNameModeOptions()))                         \
    X(Bool, DY_DPBYTABLESHOW, dyDpbytableshow, false, switchForm(tk::settings_print_table_show))                       \
    X(Bool, IS_OPEN_CALLBYITEM, isOpenCallbyitem, false, switchForm(tk::settings_call_by_goods))                       \
    X(Bool, IS_OPEN_CALLBYBATCH, isOpenCallbybatch, false, switchForm(tk::settings_call_by_batch))                     \
    X(Bool, IS_OPEN_CALLNOPREFIX, isOpenCallnoprefix, false, {})                                                       \
    X(Bool, IS_OPEN_CALLNOBYUNIT, isOpenCallnobyunit, false, {})                                                       \
    X(Bool, IS_STAND, isStand, true, switchForm(tk::settings_enable_queue).withHint(tk::settings_queue_desc))          \
    X(Bool, IS_PRODUCTION, isProduction, true,                                                                         \
      switchForm(tk::settings_enable_make).withHint(tk::settings_queue_make_desc))                                     \
    X(Bool, IS_SHOW_BY_PRODUCTION, isShowByProduction, false, switchForm(tk::settings_make_status))                    \
    X(Bool, IS_OUT, isOut, true, switchForm(tk::settings_production_func))                                             \
    X(Bool, IS_RETREAT, isRetreat, false, switchForm(tk::settings_return_dish_func))                                   \
    X(Bool, IS_CANCEL_TABLE, isCancelTable, false, switchForm(tk::settings_cancel_table_func))                         \
    X(Bool, IS_RESUME, isResume, false, switchForm(tk::settings_restore_production))                                   \
    X(Bool, IS_GREEN_OUT, isGreenOut, false, switchForm(tk::settings_done_tray))                                       \
    X(Bool, IS_OUTITEM, isOutitem, false, switchForm(tk::settings_produce_after_scan))                                 \
    X(Bool, IS_NAKEOUT, isNakeout, false, switchForm(tk::settings_production_making))                                  \
    X(Priority, PRIORITY, priority, PriorityMode::table, segmentedForm(tk::settings_priority, priorityOptions()))      \
    X(Bool, NO_REMARK, noRemark, false, switchForm(tk::settings_hide_remark))                                          \
    X(Bool, NO_DETAIL_TIME, noDetailTime, false, switchForm(tk::settings_hide_time))                                   \
    X(Bool, DISH_FONTSIZE, dishFontsize, false, switchForm(tk::settings_large_font))                                   \
    X(Bool, IS_REMOVE, isRemove, false, switchForm(tk::settings_delete_func))                                          \
    X(Bool, IS_PRODUCTS, isProducts, false, switchForm(tk::settings_production_normal))                                \
    X(Bool, FIXED_IRDER, fixedIrder, false, switchForm(tk::settings_fixed_sort))                                       \
    X(Bool, DEBUG_MODE, debugMode, false, switchForm(u"调试模式（长按卡片名称查看数据）"))                             \
    X(Minutes, MAXTIME, maxtime, 0, {})                                                                                \
    X(Minutes, SECONDARY_TIMEOUT, secondaryTimeout, 10,                                                                \
      integerForm(tk::settings_timeout_l2_minutes, FieldRange::between(0, 1440)))                                      \
    X(Minutes, THIRD_TIMEOUT, thirdTimeout, 5,                                                                         \
      integerForm(tk::settings_timeout_l3_minutes, FieldRange::between(0, 1440)))                                      \
    X(AddWindow, KDS_ADD_DISH_WINDOW, addDishWindowMinutes, 10,                                                        \
      stepperForm(tk::settings_add_dish_window, 1, 60)                                                                 \
          .withHint(tk::settings_add_dish_window_desc)                                                                 \
          .withValueText(minutesText))                                                                                 \
    X(Int, TIMEOUT_COLOR_L1, timeoutColorL1, 0xFFFF8C00LL,                                                             \
      colourForm(tk::settings_timeout_l1_color).withHint(tk::settings_timeout_desc))                                   \
    X(Int, TIMEOUT_COLOR_L2, timeoutColorL2, 0xFFE53935LL, colourForm(tk::settings_timeout_l2_color))                  \
    X(Int, TIMEOUT_COLOR_L3, timeoutColorL3, 0xFFB71C1CLL, colourForm(tk::settings_timeout_l3_color))                  \
    X(Bool, DY_NOTAREA, dyNotarea, false, {})                                                                          \
    X(Bool, DY_NOTTITLE, dyNottitle, false, {})                                                                        \
    X(Int, AUDIO_COUNT, audioCount, 1, stepperForm(tk::settings_sound_count, 1, 5).withValueText(timesText))           \
    X(Bool, CALLNO_TIME, callnoTime, false, switchForm(tk::settings_call_done_order_time))                             \
    X(Bool, SPLIT_NOOUT, splitNoout, false, switchForm(tk::settings_split_preout))                                     \
    X(Bool, SPLIT_ALLREMARK, splitAllRemark, false, switchForm(tk::settings_split_show_remark))                        \
    X(Bool, BG_BLACK, bgBlack, false, switchForm(tk::settings_black_bg))                                               \
    X(Grid2, ORDER_ROWS_NUM, orderRowsNum, 3, choiceForm(tk::settings_rows_by_dish, numberOptions({2, 3, 4, 5, 6})))   \
    X(Grid3, ORDER_CLOUMNS_NUM, orderCloumnsNum, 4,                                                                    \
      choiceForm(tk::settings_cols_by_dish, numberOptions({2, 3, 4, 5, 6, 7})))                                        \
    X(Bool, NO_TIP, noTip, false, switchForm(tk::settings_no_prompt))                                                  \
    X(Bool, FAST_AD, fastAd, false, switchForm(tk::settings_ad_display))                                               \
    X(Int, FAST_LIST_NUM, fastListNum, 2, integerForm(tk::settings_ad_list_count, FieldRange::between(1, 50)))         \
    X(Text, KDS_QUEUE_QUEUING, kdsQueueQueuing, u"排队"_s, {})                                                         \
    X(Text, KDS_QUEUE_MAKING, kdsQueueMaking, u"制作"_s, {})                                                           \
    X(Text, KDS_QUEUE_CALLING, kdsQueueCalling, u"取餐"_s, {})                                                         \
    X(Text, KDS_QUEUE_NOTITY, kdsQueueNotity, u"请留意您的点餐取餐号码"_s, {})                                         \
    X(Text, KDM_STATUS, kdmStatus, u""_s, {})                                                                          \
    X(Text, KDM_CURRENT_ID, kdmCurrentId, u""_s, {})                                                                   \
    X(Text, SYS_MODEL_KEY, sysModelKey, u""_s, {})                                                                     \
    X(Bool, CALL_OUT, callOut, false, switchForm(tk::settings_call_production))                                        \
    X(Bool, NO_SALESTIME, noSalestime, false, switchForm(tk::settings_hide_sale_time))                                 \
    X(Text, OUT_PTINTER, outPtinter, u""_s, {})                                                                        \
    X(LangText, LANGSET, langset, u""_s,                                                                               \
      choiceForm(tk::settings_ui_language, langsetOptions()).withOptionText(langsetOptionText))                        \
    X(Bool, ISCATEGORYSHOW, iscategoryshow, false, switchForm(tk::settings_show_category))                             \
    X(Bool, IS_SALESTYPE_FILTER, isSalesTypeFilter, false,                                                             \
      switchForm(tk::settings_sale_type_filter).withHint(tk::settings_sale_type_filter_desc))                          \
    X(Bool, DISH_STATUS_FILTER, isDishStatusFilter, false,                                                             \
      switchForm(tk::settings_dish_status_filter).withHint(tk::settings_dish_status_filter_desc))                      \
    X(Bool, OPENKEYBORD, openkeybord, false, switchForm(tk::settings_custom_keyboard))                                 \
    X(Bool, LOSEFOCUS, losefocus, false, switchForm(tk::settings_clear_on_lock))                                       \
    X(Bool, DOUBLE_PRODUCTION, doubleProduction, false, switchForm(tk::settings_double_click_out))                     \
    X(Bool, SIMPLE_TABLE, simpleTable, false, switchForm(tk::settings_simple_table))                                   \
    X(Bool, SIMPLE_ORDER, simpleOrder, false, switchForm(tk::settings_simple_order))                                   \
    X(Bool, PLAYTOPC, playtopc, false, switchForm(tk::settings_broadcast_to_pc))                                       \
    X(Bool, SOLDOUT_ADD, soldoutAdd, false, switchForm(tk::settings_sold_out_auto_add))                                \
    X(Text, SERVER_IP, serverIP, u""_s, addressForm(tk::settings_server_ip).accepting(isHostText))                     \
    X(Int, SERVER_PORT, serverPort, 0,                                                                                 \
      integerForm(tk::settings_port, FieldRange::between(1, 65535, tk::validator_port_range)))                         \
    X(Bool, IS_CALL, isCall, false, switchForm(tk::settings_call_number_func))                                         \
    X(Int, KSM_DETAIL_DO_TIME, ksmDetailDoTime, 15, {})                                                                \
    X(Text, KSM_IS_SHOW_TIME_TITLE, ksmIsShowTimeTitle, u"1"_s, {})                                                    \
    X(Text, SAVED_STAFF_CODE, savedStaffCode, u""_s, {})                                                               \
    X(Text, SAVED_PASSWORD, savedPassword, u""_s, {})                                                                  \
    X(Text, SAVED_IP, savedIp, u""_s, {})                                                                              \
    X(Text, PRINT_TEMPLATE_JSON, printTemplateJson, u""_s, {})                                                         \
    X(Text, DEVICE_ID, deviceId, u""_s, {})                                                                            \
    X(Text, DEVICE_OS_NAME, deviceOsName, u""_s, {})                                                                   \
    X(Text, DEVICE_OS_VERSION, deviceOsVersion, u""_s, {})                                                             \
    X(Text, DEVICE_MANUFACTURER, deviceManufacturer, u""_s, {})                                                        \
    X(Text, DEVICE_MODEL, deviceModel, u""_s, {})                                                                      \
    X(Text, DEVICE_TYPE_TAG, deviceTypeTag, u""_s, {})                                                                 \
    X(Int, DEVICE_MAX_MEMORY_MB, deviceMaxMemoryMb, 0, {})                                                             \
    X(Int, DEVICE_CPU_CORES, deviceCpuCores, 1, {})                                                                    \
    X(Bool, KDS_VOICE_ENABLED, kdsVoiceEnabled, true, switchForm(tk::voice_enable))                                    \
    X(Bool, KDS_CALL_VOICE_ENABLED, kdsCallVoiceEnabled, true, {})                                                     \
    X(Bool, CALL_NO_SPELL, callNoSpell, true, {})                                                                      \
    X(Text, KDS_NEW_ORDER_TEMPLATE, kdsNewOrderTemplate, u"${tableName} 来单了，${channelName} 来单了"_s,              \
      textForm(tk::voice_template_new_order))                                                                          \
    X(Text, KDS_CALL_TEMPLATE, kdsCallTemplate, u"${tableName} 请取餐，${queueNo} 号请就餐"_s,                         \
      textForm(tk::voice_template_call))                                                                               \
    X(Text, KDS_ADD_ITEM_TEMPLATE, kdsAddItemTemplate, u"${tableName} 加菜了，${itemName}"_s,                          \
      textForm(tk::voice_template_add_item))                                                                           \
    X(Real, KDS_VOICE_RATE, kdsVoiceRate, 0.0, {})                                                                     \
    X(Real, KDS_VOICE_VOLUME, kdsVoiceVolume, -1.0, {})                                                                \
    X(EngineText, KDS_VOICE_ENGINE, kdsVoiceEngine, std::nullopt, customForm(tk::voice_engine))                        \
    X(TimeoutBool, KDS_TIMEOUT_ENABLED, kdsTimeoutEnabled, false, {})                                                  \
    X(Text, KDS_TIMEOUT_TEMPLATE, kdsTimeoutTemplate, u"${tableName} 超时了，请尽快出品"_s,                            \
      textForm(tk::voice_template_timeout))                                                                            \
    X(Bool, KDS_URGE_VOICE_ENABLED, kdsUrgeVoiceEnabled, false, switchForm(tk::voice_enable_urge))                     \
    X(Text, KDS_URGE_TEMPLATE, kdsUrgeTemplate, u"${orderLabel} 的 ${itemName} 催菜了，请尽快出品"_s,                  \
      textForm(tk::voice_template_urge))                                                                               \
    X(Bool, KDS_CALLED_VOICE_ENABLED, kdsCalledVoiceEnabled, false, switchForm(tk::voice_enable_called))               \
    X(Text, KDS_CALLED_TEMPLATE, kdsCalledTemplate, u"${orderLabel} 的 ${itemName} 已叫起，请出品"_s,                  \
      textForm(tk::voice_template_called))                                                                             \
    X(AlertMode, KDS_TIMEOUT_ALERT_MODE, kdsTimeoutAlertMode, KdsTimeoutAlertMode::alarm,                              \
      choiceForm(tk::voice_timeout_alert_mode, alertModeOptions()))                                                    \
    X(AlarmCount, KDS_TIMEOUT_ALARM_COUNT, kdsTimeoutAlarmCount, 1, stepperForm(tk::settings_sound_count, 1, 5))       \
    X(Sampler, METRIC_SAMPLER_JSON, metricSampler, MetricSamplerConfig{}, {})                                          \
    X(AutoInspect, AUTO_INSPECT_AFTER_LOGIN, autoInspectAfterLogin, true,                                              \
      switchForm(tk::settings_auto_inspect_after_login))
