/*
 * Pins how a configuration is read from a key/value map, written back and compared.
 * KdsConfig::fromMap fills gaps with defaults or with the grid of a screen layout, repairs some
 * values by clamping or falling back, and throws for others; toMap writes the complete form that a
 * later read has to accept unchanged. Most tests send a small JSON text through fromMap and look
 * at one key. The round-trip tests use unusualConfig(), whose values must lie inside the ranges
 * the reader allows.
 */
#include "records/kds_config.h"
#include "records/kds_grid_adaptive.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;

namespace {
// Integers and reals must stay apart in the map form; signedness does not matter.
QString kindOf(const Json &v)
{
    // type_name() gives "number" for integers and reals alike, so integers are named separately.
    // is_number_integer() is also true for unsigned values, which makes 5 the same kind however it
    // was parsed.
    return v.is_number_integer() ? QStringLiteral("integer") : QString::fromLatin1(v.type_name());
}

Json parse(const QString &text)
{
    return Json::parse(text.toStdString());
}

// A configuration with a non-default value in every kind of setting.
KdsConfig unusualConfig()
{
    // The numbers have to stay inside the limits of the reader (grid values 1 to 12, add window 1
    // to 60, alarm count up to 5), or the round trip would return clamped values and fail.
    KdsConfig c = KdsConfig::initial();
    c.dyCpd = false;
    c.dySpms = 3;
    c.rowNum = 7;
    c.baseFz = 31;
    c.splitColumnNum = 2;
    // The setting is a text that happens to hold JSON. A real JSON object under such a key is
    // refused when read.
    c.dwCategoryIsshowMap = QStringLiteral(R"({"12":1})");
    c.outModelType = OutModelType::split;
    c.sysModelType = SysModelType::kqd;
    c.priority = PriorityMode::serial;
    c.maxtime = 12;
    c.addDishWindowMinutes = 45;
    // Above the 32-bit signed limit of 2147483647, so the colour shows that 64 bits are kept
    // throughout.
    c.timeoutColorL2 = 0xFF00FF00;
    c.kdsQueueQueuing = QStringLiteral("等候");
    c.kdsQueueNotity = QStringLiteral("请看屏幕");
    c.langset = QStringLiteral("en-US");
    // A backslash, a quote, a comma and a line break must come through the JSON text form
    // unharmed.
    c.savedPassword = QStringLiteral("p\\a\"s,s\nword");
    c.kdsVoiceRate = 0.8;
    c.kdsVoiceVolume = 0.25;
    c.kdsVoiceEngine = QStringLiteral("espeak");
    c.kdsTimeoutEnabled = true;
    c.kdsTimeoutAlertMode = KdsTimeoutAlertMode::voice;
    c.kdsTimeoutAlarmCount = 4;
    c.autoInspectAfterLogin = false;
    c.metricSampler.enabled = true;
    // The second period runs over midnight, with its start later than its end, and must be kept as
    // it is.
    c.metricSampler.peakPeriods = {PeakTimeRange{"11:00", "13:30"}, PeakTimeRange{"22:00", "02:00"}};
    c.metricSampler.peakIntervalMin = 5;
    return c;
}
} // namespace

class KdsConfigTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyMap_givesInitialRecordWithScreenGrid()
    {
        // No GUI here, so the screen is unknown and its fixed layout applies.
        const KdsConfig c = KdsConfig::fromMap(Json::object());
        // The seven values are the first seven of the 1920x1080 layout, in its order: 3, 4, 4, 5,
        // 6, 5, 26.
        QCOMPARE(c.rowNum, 3);
        QCOMPARE(c.columnNum, 4);
        QCOMPARE(c.orderRowsNum, 4);
        QCOMPARE(c.orderCloumnsNum, 5);
        QCOMPARE(c.splitRowNum, 6);
        QCOMPARE(c.splitColumnNum, 5);
        QCOMPARE(c.baseFz, 26);

        // Five members are enough to turn the initial record into the expected one, because its
        // split grid of 6 by 5 already equals that of the layout.
        KdsConfig expected = KdsConfig::initial();
        expected.rowNum = 3;
        expected.columnNum = 4;
        expected.orderRowsNum = 4;
        expected.orderCloumnsNum = 5;
        expected.baseFz = 26;
        QCOMPARE(c == expected, true);

        // The initial record's own grid values.
        const KdsConfig &i = KdsConfig::initial();
        // The initial record is not adapted to a screen. Its numbers differ from those read above,
        // so reading an empty map is not the same as taking initial().
        QCOMPARE(QList<qint64>({i.rowNum, i.columnNum, i.baseFz, i.splitRowNum, i.splitColumnNum, i.orderRowsNum,
                                i.orderCloumnsNum}),
                 QList<qint64>({5, 4, 24, 6, 5, 3, 4}));
    }

    void defaultsOfTheInitialRecord()
    {
        const KdsConfig &c = KdsConfig::initial();
        // The literal is an unsigned 32-bit value; the cast gives both sides of the comparison the
        // same signed 64-bit type.
        QCOMPARE(c.timeoutColorL1, qint64(0xFFFF8C00));
        QCOMPARE(c.timeoutColorL3, qint64(0xFFB71C1C));
        QCOMPARE(c.secondaryTimeout, 10);
        QCOMPARE(c.thirdTimeout, 5);
        QCOMPARE(c.kdsVoiceVolume, -1.0);
        QCOMPARE(c.kdsVoiceEngine, std::nullopt);
        QCOMPARE(c.kdsQueueNotity, QString("请留意您的点餐取餐号码"));
        QCOMPARE(c.kdsCallTemplate, QString("${tableName} 请取餐，${queueNo} 号请就餐"));
        // Some switches are stored as the texts "0" and "1" and not as booleans;
        // getBoolConfigValue() reads both kinds.
        QCOMPARE(c.isOpenItemScanBarcode, QString("0"));
        QCOMPARE(c.ksmIsShowTimeTitle, QString("1"));
        QCOMPARE(c.deviceCpuCores, 1);
        QVERIFY(c.autoInspectAfterLogin);
        QVERIFY(!c.kdsTimeoutEnabled);
        QCOMPARE(c.effectiveKdsVoiceRate(), 0.5);
    }

    void fromMap_edgeCases_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written"); // what toMap writes for key afterwards
        QTest::newRow("auto inspect text 1") << R"({"AUTO_INSPECT_AFTER_LOGIN":"1"})"
                                             << "AUTO_INSPECT_AFTER_LOGIN"
                                             << "true";
        // An unknown text is not an error for this key and gives the default, true. Other boolean
        // settings refuse texts, as fromMap_strictFailures shows.
        QTest::newRow("auto inspect unknown text is default") << R"({"AUTO_INSPECT_AFTER_LOGIN":"yes"})"
                                                              << "AUTO_INSPECT_AFTER_LOGIN"
                                                              << "true";
        QTest::newRow("auto inspect zero") << R"({"AUTO_INSPECT_AFTER_LOGIN":0})"
                                           << "AUTO_INSPECT_AFTER_LOGIN"
                                           << "false";
        // Surrounding spaces and letter case are ignored.
        QTest::newRow("auto inspect FALSE text") << R"({"AUTO_INSPECT_AFTER_LOGIN":" FALSE "})"
                                                 << "AUTO_INSPECT_AFTER_LOGIN"
                                                 << "false";
        QTest::newRow("priority serial") << R"({"PRIORITY":2})"
                                         << "PRIORITY"
                                         << "2";
        // The text is turned into a number first and clamped afterwards, so "90" gives 60; the
        // range is 1 to 60.
        QTest::newRow("add window clamped high") << R"({"KDS_ADD_DISH_WINDOW":"90"})"
                                                 << "KDS_ADD_DISH_WINDOW"
                                                 << "60";
        QTest::newRow("add window clamped low") << R"({"KDS_ADD_DISH_WINDOW":0})"
                                                << "KDS_ADD_DISH_WINDOW"
                                                << "1";
        // Spaces are removed and the fraction is cut off, not rounded: 12.9 gives 12.
        QTest::newRow("minutes trimmed decimal") << R"({"MAXTIME":" 12.9 "})"
                                                 << "MAXTIME"
                                                 << "12";
        QTest::newRow("minutes real") << R"({"SECONDARY_TIMEOUT":7.9})"
                                      << "SECONDARY_TIMEOUT"
                                      << "7";
        QTest::newRow("minutes unparsable is default") << R"({"THIRD_TIMEOUT":"soon"})"
                                                       << "THIRD_TIMEOUT"
                                                       << "5";
        QTest::newRow("alarm count clamped") << R"({"KDS_TIMEOUT_ALARM_COUNT":9})"
                                             << "KDS_TIMEOUT_ALARM_COUNT"
                                             << "5";
        QTest::newRow("alarm count real truncated") << R"({"KDS_TIMEOUT_ALARM_COUNT":2.7})"
                                                    << "KDS_TIMEOUT_ALARM_COUNT"
                                                    << "2";
        QTest::newRow("langset number") << R"({"LANGSET":5})"
                                        << "LANGSET"
                                        << R"("5")";
        QTest::newRow("voice engine number") << R"({"KDS_VOICE_ENGINE":7})"
                                             << "KDS_VOICE_ENGINE"
                                             << R"("7")";
        // An unknown mode falls back to the alarm instead of failing the read.
        QTest::newRow("alert mode unknown") << R"({"KDS_TIMEOUT_ALERT_MODE":"beep"})"
                                            << "KDS_TIMEOUT_ALERT_MODE"
                                            << R"("alarm")";
        QTest::newRow("mode lower case falls back") << R"({"SYS_MODEL_TYPE":"kds"})"
                                                    << "SYS_MODEL_TYPE"
                                                    << R"("KDS")";
        QTest::newRow("mode KSM") << R"({"SYS_MODEL_TYPE":"KSM"})"
                                  << "SYS_MODEL_TYPE"
                                  << R"("KSM")";
        // The stored code is "S". The name of the mode is not a code, so it falls back to normal,
        // "N".
        QTest::newRow("split by name is normal") << R"({"OUT_MODEL_TYPE":"split"})"
                                                 << "OUT_MODEL_TYPE"
                                                 << R"("N")";
        QTest::newRow("split by code") << R"({"OUT_MODEL_TYPE":"S"})"
                                       << "OUT_MODEL_TYPE"
                                       << R"("S")";
        // Grid settings accept a text of digits, while BASE_FZ refuses one.
        QTest::newRow("grid text") << R"({"ROW_NUM":"7"})"
                                   << "ROW_NUM"
                                   << "7";
        // A readable number outside 1 to 12 is moved to the nearest limit: 0 gives 1, and 40 below
        // gives 12.
        QTest::newRow("grid zero") << R"({"COLUMN_NUM":0})"
                                   << "COLUMN_NUM"
                                   << "1";
        QTest::newRow("grid high") << R"({"SPLIT_ROWS_NUM":40})"
                                   << "SPLIT_ROWS_NUM"
                                   << "12";
        // The 4 comes from the screen layout; the initial record has 3 here. An unreadable grid
        // value therefore takes the layout and not the built-in default.
        QTest::newRow("grid garbage is screen") << R"({"ORDER_ROWS_NUM":"abc"})"
                                                << "ORDER_ROWS_NUM"
                                                << "4";
        // A real is not truncated to 7 but counts as unreadable, so the 5 of the layout is used.
        QTest::newRow("grid real is screen") << R"({"ORDER_CLOUMNS_NUM":7.5})"
                                             << "ORDER_CLOUMNS_NUM"
                                             << "5";
        // Without a timeout key of its own, the switch takes its value from NEW_GET_FOOT_NOT. The
        // next row shows that an explicit false is not overridden by it.
        QTest::newRow("timeout falls back to pop-up switch") << R"({"NEW_GET_FOOT_NOT":true})"
                                                             << "KDS_TIMEOUT_ENABLED"
                                                             << "true";
        QTest::newRow("explicit timeout false wins") << R"({"NEW_GET_FOOT_NOT":true,"KDS_TIMEOUT_ENABLED":false})"
                                                     << "KDS_TIMEOUT_ENABLED"
                                                     << "false";
        // The default true is written, so a null neither clears the switch nor fails the read.
        QTest::newRow("null counts as absent") << R"({"IS_STAND":null})"
                                               << "IS_STAND"
                                               << "true";
        QTest::newRow("unknown keys ignored") << R"({"NOT_A_SETTING":[1,2]})"
                                              << "IS_STAND"
                                              << "true";
        QTest::newRow("whole number volume stays real") << R"({"KDS_VOICE_VOLUME":1})"
                                                        << "KDS_VOICE_VOLUME"
                                                        << "1.0";
    }
    void fromMap_edgeCases()
    {
        QFETCH(QString, map);
        QFETCH(QString, key);
        QFETCH(QString, written);
        // The layout is passed in, so the rows about grid values do not depend on a screen.
        const KdsConfig c = KdsConfig::fromMap(parse(map), KdsGridAdaptive::unknownScreenLayout());
        const Json value = c.getConfigValue(key);
        QCOMPARE(value, parse(written));
        // The JSON library treats 1 and 1.0 as equal, so the comparison above would miss an
        // integer that turned into a real. The kinds have to be compared as well.
        QCOMPARE(kindOf(value), kindOf(parse(written)));
    }

    void fromMap_strictFailures_data()
    {
        QTest::addColumn<QString>("map");
        // Tells which exception is due: TypeError for a value of the wrong kind, RangeError for an
        // integer that matches no entry of the enumeration.
        QTest::addColumn<bool>("rangeError");
        QTest::newRow("bool as text") << R"({"IS_STAND":"1"})" << false;
        QTest::newRow("bool as number") << R"({"BG_BLACK":1})" << false;
        QTest::newRow("int as real") << R"({"DY_SPMS":5.0})" << false;
        QTest::newRow("int as text") << R"({"AUDIO_COUNT":"2"})" << false;
        QTest::newRow("base font as text") << R"({"BASE_FZ":"24"})" << false;
        QTest::newRow("priority out of range") << R"({"PRIORITY":3})" << true;
        QTest::newRow("priority negative") << R"({"PRIORITY":-1})" << true;
        // 1 would be a known priority, but as a real it has the wrong kind, and that is a
        // TypeError and not a RangeError.
        QTest::newRow("priority as real") << R"({"PRIORITY":1.0})" << false;
        QTest::newRow("text as number") << R"({"SERVER_IP":10})" << false;
        QTest::newRow("optional text as map") << R"({"DW_TABLE_ISSHOW_MAP":{"1":1}})" << false;
        QTest::newRow("mode as number") << R"({"OUT_MODEL_TYPE":1})" << false;
        QTest::newRow("alarm count as text") << R"({"KDS_TIMEOUT_ALARM_COUNT":"3"})" << false;
        QTest::newRow("rate as text") << R"({"KDS_VOICE_RATE":"0.5"})" << false;
        // A present key of the wrong kind is refused and is not replaced by the fallback from
        // NEW_GET_FOOT_NOT.
        QTest::newRow("timeout fallback must be bool")
            << R"({"NEW_GET_FOOT_NOT":true,"KDS_TIMEOUT_ENABLED":1})" << false;
        // The sampler's own keys are also looked for at the top level of the map, so a bad one
        // there fails the whole configuration.
        QTest::newRow("sampler flat key wrong type") << R"({"enabled":"yes"})" << false;
    }
    void fromMap_strictFailures()
    {
        QFETCH(QString, map);
        QFETCH(bool, rangeError);
        if (rangeError)
            QVERIFY_THROWS_EXCEPTION(RangeError, KdsConfig::fromMap(parse(map)));
        else
            QVERIFY_THROWS_EXCEPTION(TypeError, KdsConfig::fromMap(parse(map)));
    }

    void toMap_writesEveryKeyInOrderWithSamplerLast()
    {
        const Json m = KdsConfig::initial().toMap();
        QStringList written;
        for (auto it = m.begin(); it != m.end(); ++it)
            written.append(QString::fromStdString(it.key()));
        QStringList expected = KdsConfig::keys();
        // keys() has the sampler's key at another place than the written map, where it comes last.
        // It is moved before comparing, so the order of the other keys is still checked exactly.
        expected.removeOne("METRIC_SAMPLER_JSON");
        expected.append("METRIC_SAMPLER_JSON");
        QCOMPARE(written, expected);
        // The number changes with each setting added or removed, which makes such a change
        // deliberate.
        QCOMPARE(written.size(), 145);
        // The pickup board's captions are written, so a later partial update keeps them.
        QCOMPARE(m.at("KDS_QUEUE_MAKING"), Json("制作"));
        // An unset optional setting is written as null and not left out, so its key is still in
        // the map.
        QVERIFY(m.at("DW_CATEGORY_MAP").is_null());
        QCOMPARE(m.at("PRIORITY"), Json(0));
        QVERIFY(m.at("KDS_VOICE_RATE").is_number_float());
        QVERIFY(m.at("TIMEOUT_COLOR_L1").is_number_integer());
        // The sampler is stored as a text holding JSON and not as a nested object.
        QVERIFY(m.at("METRIC_SAMPLER_JSON").is_string());
    }

    void roundTrip_keepsEverySetting()
    {
        const KdsConfig c = unusualConfig();
        const KdsConfig back = KdsConfig::fromMap(c.toMap(), KdsGridAdaptive::unknownScreenLayout());
        QVERIFY(back == c);
        // unusualConfig() does not set the source, so this is the default coming back through the
        // round trip.
        QCOMPARE(back.metricSampler.source, SamplerSource::server);
        QCOMPARE(back.metricSampler.peakPeriods.size(), 2);
        // Also through JSON text, where whole reals and integers must stay apart.
        const Json reparsed = Json::parse(c.toMap().dump());
        QVERIFY(KdsConfig::fromMap(reparsed, KdsGridAdaptive::unknownScreenLayout()) == c);

        // A whole real is the delicate case: its text has to read back as the real 1.0.
        KdsConfig whole = c;
        whole.kdsVoiceRate = 1.0;
        // No layout is passed here. toMap() writes the grid keys too, so the layout is not
        // consulted and the result stays equal.
        QVERIFY(KdsConfig::fromMap(Json::parse(whole.toMap().dump())) == whole);
    }

    void partialMapOverlay_keepsCaptions()
    {
        // A partial update overlays changed keys on the map form and reads it again.
        const KdsConfig c = unusualConfig();
        Json m = c.toMap();
        // The changed value is a text, which the grid reader accepts: "8" becomes 8.
        m["ROW_NUM"] = "8";
        const KdsConfig updated = KdsConfig::fromMap(m, KdsGridAdaptive::unknownScreenLayout());
        QCOMPARE(updated.rowNum, 8);
        // Had the captions been left out of the map form, this read would have put the default
        // texts back.
        QCOMPARE(updated.kdsQueueQueuing, QString("等候"));
        QCOMPARE(updated.kdsQueueNotity, QString("请看屏幕"));
    }

    void copyWith_doesNotClampUntilRead()
    {
        // Plain members accept each value as given. The limits belong to reading, so the 0 turns
        // into 1 once the record has gone through a map.
        KdsConfig c = KdsConfig::initial();
        c.rowNum = 0;
        QCOMPARE(c.rowNum, 0);
        QCOMPARE(KdsConfig::fromMap(c.toMap()).rowNum, 1);
    }

    void getBoolConfigValue_data()
    {
        // The values come from the initial record, so a changed default can change a row here.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("expected");
        QTest::newRow("bool true") << "IS_STAND" << true;
        QTest::newRow("bool false") << "IS_CALL" << false;
        QTest::newRow("text 1") << "KSM_IS_SHOW_TIME_TITLE" << true;
        QTest::newRow("text 0") << "IS_OPEN_ITEM_SCAN_BARCODE" << false;
        QTest::newRow("integer 1") << "AUDIO_COUNT" << true;
        // An integer counts as true when it is 1, not merely when it is nonzero, so 2 gives false.
        QTest::newRow("integer 2") << "FAST_LIST_NUM" << false;
        // An unknown key and an unset setting both give false without an error.
        QTest::newRow("unknown key") << "SHOW_TABLE_NAME" << false;
        QTest::newRow("nothing") << "DW_CATEGORY_MAP" << false;
    }
    void getBoolConfigValue()
    {
        QFETCH(QString, key);
        QFETCH(bool, expected);
        QCOMPARE(KdsConfig::initial().getBoolConfigValue(key), expected);
        QVERIFY(KdsConfig::initial().getConfigValue("clearZeroPerDay").is_null());
    }

    void parseGrid_data()
    {
        // JSON text, so "7" is the number 7, while the next row is a JSON string with spaces
        // around its digit.
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << "7" << qint64(7);
        QTest::newRow("text") << R"(" 9 ")" << qint64(9);
        // The 6 is the fallback passed to parseGrid below. Null and reals lead to it, whereas -3
        // and 99 are readable and are moved to the limits 1 and 12.
        QTest::newRow("null is empty text") << "null" << qint64(6);
        QTest::newRow("real") << "7.5" << qint64(6);
        QTest::newRow("negative") << "-3" << qint64(1);
        QTest::newRow("huge") << "99" << qint64(12);
    }
    void parseGrid()
    {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        QCOMPARE(KdsConfig::parseGrid(parse(value), 6), expected);
    }

    void enumerations()
    {
        // textForm() joins the type and the entry. It is separate from the stored codes, such as
        // "KDS" or the number 1 written for mealNo below.
        QCOMPARE(textForm(SysModelType::kds), QString("SysModelType.kds"));
        QCOMPARE(textForm(PriorityMode::mealNo), QString("PriorityMode.mealNo"));
        QCOMPARE(textForm(DisplayItemMode::byOrder), QString("DisplayItemMode.byOrder"));
        QCOMPARE(info(SysModelType::tv).name, QString("排队取号"));
        QCOMPARE(sysModelNameKey(SysModelType::kqd), QString("sys_model_name_kqd"));
        QCOMPARE(sysModelDescKey(SysModelType::ksm), QString("sys_model_desc_ksm"));
        QCOMPARE(alertModeLabel(KdsTimeoutAlertMode::voice), QString("语音播报"));
        KdsConfig c = KdsConfig::initial();
        c.priority = PriorityMode::mealNo;
        QCOMPARE(c.toMap().at("PRIORITY"), Json(1));
    }

    void effectiveFontSizes()
    {
        KdsConfig c = KdsConfig::initial();
        // With no size of its own set, each font size comes from the layout; 14, 15 and 17 are the
        // last three numbers of the 1920x1080 row.
        QCOMPARE(c.effectiveQtyFz(), 14); // the unknown screen's layout
        QCOMPARE(c.effectiveMarkFz(), 15);
        QCOMPARE(c.effectiveDetailFz(), 17);
        // A size that is set takes precedence over the layout, and the same holds for the voice
        // rate, where 0.9 replaces the 0.5 of the initial record.
        c.qtyFz = 20;
        c.kdsVoiceRate = 0.9;
        QCOMPARE(c.effectiveQtyFz(), 20);
        QCOMPARE(c.effectiveKdsVoiceRate(), 0.9);
    }
};
KDS_TEST_CLASS(KdsConfigTest)

#include "kds_config_test.moc"
