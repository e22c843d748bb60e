#pragma once

// The device configuration's settings, in declaration order (also the order of the map form):
// X(kind, STORAGE_KEY, member, initial value, form). One table drives the record's members, its initial
// record, the map reader, the map writer, equality and, through the form column, how a settings screen
// edits the setting (records/field_table.h; {} where no screen edits it as a field).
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
    X(Grid0, ROW_NUM, rowNum, 5, integerForm(tk::settings_rows, FieldRange::between(1, 12)))                           \
    X(Grid1, COLUMN_NUM, columnNum, 4, integerForm(tk::settings_cols, FieldRange::between(1, 12)))                     \
    X(BaseFz, BASE_FZ, baseFz, 24, integerForm(tk::settings_base_font_size, FieldRange::atLeast(1)))                   \
    X(Int, ITEM_NAME_FZ, itemNameFz, 0, integerForm(tk::settings_item_name_font_size, FieldRange::atLeast(0)))         \
    X(Int, QTY_FZ, qtyFz, 0, integerForm(tk::settings_qty_font_size, FieldRange::atLeast(0)))                          \
    X(Int, MARK_FZ, markFz, 0, integerForm(tk::settings_mark_font_size, FieldRange::atLeast(0)))                       \
    X(Int, DETAIL_FZ, detailFz, 0, integerForm(tk::settings_detail_font_size, FieldRange::atLeast(0)))                 \
    X(Grid4, SPLIT_ROWS_NUM, splitRowNum, 6, {})                                                                       \
    X(Grid5, SPLIT_COLUMNS_NUM, splitColumnNum, 5, {})                                                                 \
    X(Int, QUEUE_COLUMNS_NUM, queueColumnsNum, 0, {})                                                                  \
    X(Int, QUEUE_BASE_FZ, queueBaseFz, 0, {})                                                                          \
    X(OptText, DW_CATEGORY_MAP, dwCategoryMap, std::nullopt, {})                                                       \
    X(OptText, DW_CATEGORY_ISSHOW_MAP, dwCategoryIsshowMap, std::nullopt, {})                                          \
    X(OptText, DW_TABLE_ISSHOW_MAP, dwTableIsshowMap, std::nullopt, {})                                                \
    X(OptText, DW_SKU_ISSHOW_MAP, dwSkuIsshowMap, std::nullopt, {})                                                    \
    X(OutModel, OUT_MODEL_TYPE, outModelType, OutModelType::normal,                                                    \
      choiceForm(tk::settings_production_mode, outModelOptions()))                                                     \
    X(Bool, NEW_GET_FOOT_NOT, newGetFootNot, false, {})                                                                \
    X(Text, IS_OPEN_ITEM_SCAN_BARCODE, isOpenItemScanBarcode, u"0"_s, {})                                              \
    X(Bool, IS_FIRST_OPEN, isFirstOpen, false, {})                                                                     \
    X(SysModel, SYS_MODEL_TYPE, sysModelType, SysModelType::kds,                                                       \
      choiceForm(tk::settings_system_mode, sysModelOptions()))                                                         \
    X(OptText, TV_AD_IMAG_LIST, tvAdImagList, std::nullopt, {})                                                        \
    X(Bool, DY_DPBYORDERSHOW, dyDpbyordershow, false, {})                                                              \
    X(Bool, DY_PWJZFSHOW, dyPwjzfshow, false, {})                                                                      \
    X(Int, DY_JCMS, dyJcms, 0, {})                                                                                     \
    X(Bool, DY_DPBYTABLESHOW, dyDpbytableshow, false, {})                                                              \
    X(Bool, IS_OPEN_CALLBYITEM, isOpenCallbyitem, false, {})                                                           \
    X(Bool, IS_OPEN_CALLBYBATCH, isOpenCallbybatch, false, {})                                                         \
    X(Bool, IS_OPEN_CALLNOPREFIX, isOpenCallnoprefix, false, {})                                                       \
    X(Bool, IS_OPEN_CALLNOBYUNIT, isOpenCallnobyunit, false, {})                                                       \
    X(Bool, IS_STAND, isStand, true, {})                                                                               \
    X(Bool, IS_PRODUCTION, isProduction, true, {})                                                                     \
    X(Bool, IS_SHOW_BY_PRODUCTION, isShowByProduction, false, {})                                                      \
    X(Bool, IS_OUT, isOut, true, {})                                                                                   \
    X(Bool, IS_RETREAT, isRetreat, false, {})                                                                          \
    X(Bool, IS_CANCEL_TABLE, isCancelTable, false, {})                                                                 \
    X(Bool, IS_RESUME, isResume, false, {})                                                                            \
    X(Bool, IS_GREEN_OUT, isGreenOut, false, {})                                                                       \
    X(Bool, IS_OUTITEM, isOutitem, false, {})                                                                          \
    X(Bool, IS_NAKEOUT, isNakeout, false, {})                                                                          \
    X(Priority, PRIORITY, priority, PriorityMode::table, choiceForm(tk::settings_priority, priorityOptions()))         \
    X(Bool, NO_REMARK, noRemark, false, switchForm(tk::settings_hide_remark))                                          \
    X(Bool, NO_DETAIL_TIME, noDetailTime, false, switchForm(tk::settings_hide_time))                                   \
    X(Bool, DISH_FONTSIZE, dishFontsize, false, switchForm(tk::settings_large_font))                                   \
    X(Bool, IS_REMOVE, isRemove, false, {})                                                                            \
    X(Bool, IS_PRODUCTS, isProducts, false, {})                                                                        \
    X(Bool, FIXED_IRDER, fixedIrder, false, {})                                                                        \
    X(Bool, DEBUG_MODE, debugMode, false, {})                                                                          \
    X(Minutes, MAXTIME, maxtime, 0, {})                                                                                \
    X(Minutes, SECONDARY_TIMEOUT, secondaryTimeout, 10,                                                                \
      integerForm(tk::settings_timeout_l2_minutes, FieldRange::atLeast(0)))                                            \
    X(Minutes, THIRD_TIMEOUT, thirdTimeout, 5, integerForm(tk::settings_timeout_l3_minutes, FieldRange::atLeast(0)))   \
    X(AddWindow, KDS_ADD_DISH_WINDOW, addDishWindowMinutes, 10,                                                        \
      integerForm(tk::settings_add_dish_window, FieldRange::between(1, 60)))                                           \
    X(Int, TIMEOUT_COLOR_L1, timeoutColorL1, 0xFFFF8C00LL, colourForm(tk::settings_timeout_l1_color))                  \
    X(Int, TIMEOUT_COLOR_L2, timeoutColorL2, 0xFFE53935LL, colourForm(tk::settings_timeout_l2_color))                  \
    X(Int, TIMEOUT_COLOR_L3, timeoutColorL3, 0xFFB71C1CLL, colourForm(tk::settings_timeout_l3_color))                  \
    X(Bool, DY_NOTAREA, dyNotarea, false, {})                                                                          \
    X(Bool, DY_NOTTITLE, dyNottitle, false, {})                                                                        \
    X(Int, AUDIO_COUNT, audioCount, 1, {})                                                                             \
    X(Bool, CALLNO_TIME, callnoTime, false, {})                                                                        \
    X(Bool, SPLIT_NOOUT, splitNoout, false, {})                                                                        \
    X(Bool, SPLIT_ALLREMARK, splitAllRemark, false, {})                                                                \
    X(Bool, BG_BLACK, bgBlack, false, switchForm(tk::settings_black_bg))                                               \
    X(Grid2, ORDER_ROWS_NUM, orderRowsNum, 3, {})                                                                      \
    X(Grid3, ORDER_CLOUMNS_NUM, orderCloumnsNum, 4, {})                                                                \
    X(Bool, NO_TIP, noTip, false, {})                                                                                  \
    X(Bool, FAST_AD, fastAd, false, {})                                                                                \
    X(Int, FAST_LIST_NUM, fastListNum, 2, {})                                                                          \
    X(Text, KDS_QUEUE_QUEUING, kdsQueueQueuing, u"排队"_s, {})                                                         \
    X(Text, KDS_QUEUE_MAKING, kdsQueueMaking, u"制作"_s, {})                                                           \
    X(Text, KDS_QUEUE_CALLING, kdsQueueCalling, u"取餐"_s, {})                                                         \
    X(Text, KDS_QUEUE_NOTITY, kdsQueueNotity, u"请留意您的点餐取餐号码"_s, {})                                         \
    X(Text, KDM_STATUS, kdmStatus, u""_s, {})                                                                          \
    X(Text, KDM_CURRENT_ID, kdmCurrentId, u""_s, {})                                                                   \
    X(Text, SYS_MODEL_KEY, sysModelKey, u""_s, {})                                                                     \
    X(Bool, CALL_OUT, callOut, false, {})                                                                              \
    X(Bool, NO_SALESTIME, noSalestime, false, {})                                                                      \
    X(Text, OUT_PTINTER, outPtinter, u""_s, {})                                                                        \
    X(LangText, LANGSET, langset, u""_s, customForm(tk::settings_ui_language))                                         \
    X(Bool, ISCATEGORYSHOW, iscategoryshow, false, switchForm(tk::settings_show_category))                             \
    X(Bool, IS_SALESTYPE_FILTER, isSalesTypeFilter, false, switchForm(tk::settings_sale_type_filter))                  \
    X(Bool, DISH_STATUS_FILTER, isDishStatusFilter, false, switchForm(tk::settings_dish_status_filter))                \
    X(Bool, OPENKEYBORD, openkeybord, false, {})                                                                       \
    X(Bool, LOSEFOCUS, losefocus, false, {})                                                                           \
    X(Bool, DOUBLE_PRODUCTION, doubleProduction, false, {})                                                            \
    X(Bool, SIMPLE_TABLE, simpleTable, false, switchForm(tk::settings_simple_table))                                   \
    X(Bool, SIMPLE_ORDER, simpleOrder, false, switchForm(tk::settings_simple_order))                                   \
    X(Bool, PLAYTOPC, playtopc, false, {})                                                                             \
    X(Bool, SOLDOUT_ADD, soldoutAdd, false, {})                                                                        \
    X(Text, SERVER_IP, serverIP, u""_s, textForm(tk::settings_server_ip))                                              \
    X(Int, SERVER_PORT, serverPort, 0,                                                                                 \
      integerForm(tk::settings_port, FieldRange::between(1, 65535, tk::validator_port_range)))                         \
    X(Bool, IS_CALL, isCall, false, {})                                                                                \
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
