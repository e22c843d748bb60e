// The TV call settings page: every control stores at once, typed numbers held to their limits, the rate
// presets, the colour picker, the template chips, the engine state, save and restore.
#include "test_registry.h"
#include "tv_test_support.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// Cases drive the settings page's methods the way its controls would, then read
// tv.settings.state(), the page's getters or the rig's preferences to see what arrived. Apart from
// the hex parsing case, which calls a static parser, each one builds its own TvRig and opens the
// page from it, so it starts from a fresh record and leaves nothing to the next. Dialog steps
// settle the rig before looking at the result, and voice steps advance the rig's clock.
class TvSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows cover three outcomes: a readable number within the limits is kept, one beyond a
    // limit becomes that limit (0 gives 1, 500 gives 300), and text that does not read leaves the
    // default the fresh record began with, 15 seconds or a list font of 20.
    void typedNumbers_storedWhenTheyRead_heldToTheirLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("stay 12") << u"popupStaySeconds"_s << u"12"_s << 12.0;
        QTest::newRow("stay digits and a letter") << u"popupStaySeconds"_s << u"12a"_s << 15.0;
        // The seconds field takes whole numbers, so 1.5 is refused outright rather than rounded to
        // 1 or 2; the list font size further down does accept a fraction.
        QTest::newRow("stay decimal") << u"popupStaySeconds"_s << u"1.5"_s << 15.0;
        QTest::newRow("stay 0") << u"popupStaySeconds"_s << u"0"_s << 1.0;
        QTest::newRow("stay negative") << u"popupStaySeconds"_s << u"-4"_s << 1.0;
        QTest::newRow("blink ms 10") << u"popupBlinkDurationMs"_s << u"10"_s << 50.0;
        QTest::newRow("blink ms 800") << u"popupBlinkDurationMs"_s << u"800"_s << 800.0;
        QTest::newRow("blink count -1") << u"popupBlinkCount"_s << u"-1"_s << 0.0;
        QTest::newRow("number font 500") << u"popupNumberFontSize"_s << u"500"_s << 300.0;
        QTest::newRow("text font 2") << u"popupTextFontSize"_s << u"2"_s << 8.0;
        // Blanks around the number are ignored and the fraction survives.
        QTest::newRow("list font 24.5") << u"calledListFontSize"_s << u" 24.5 "_s << 24.5;
        QTest::newRow("list font empty") << u"calledListFontSize"_s << QString() << 20.0;
    }
    // One body serves integer and fractional fields alike, because the record is read back through
    // its JSON map by field name and the value is taken as a double. The preferences are compared
    // only if they hold a record, since refused text need not have written one.
    void typedNumbers_storedWhenTheyRead_heldToTheirLimits()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        page->typeNumber(field, typed);
        const Json map = tv.settings.state().toMap();
        QCOMPARE(map.at(field.toStdString()).get<double>(), stored);
        // What is in memory is what the preferences hold.
        if (const std::optional<QString> text = tv.rig.prefs.getString(TvCallSettingsNotifier::preferencesKey))
            QCOMPARE(TvCallSettings::fromJson(*text), tv.settings.state());
    }

    void typedTexts_storedAsTyped_fieldsFilledFromTheRecord()
    {
        kdstest::TvRig tv;
        tv.editSettings([](TvCallSettings &s) { s.popupNumberFontSize = 72.5; });
        auto *page = tv.openSettings();
        // A size of 72.5 is shown as 72: the field has no fraction, and the half is not rounded up
        // to 73.
        QCOMPARE(page->typedTexts().value(u"popupNumberFontSize"_s).toString(), u"72"_s);
        QCOMPARE(page->typedTexts().value(u"callTemplate"_s).toString(), u"请{queueNo}号顾客取餐"_s);
        // An empty text is a valid value and is stored as such; it does not bring the default
        // wording back.
        page->typeText(u"queueEmptyText"_s, QString());
        QCOMPARE(tv.settings.state().queueEmptyText, QString());
        page->typeText(u"ttsEngine"_s, u"x"_s); // not a typed field
        QCOMPARE(tv.settings.state().ttsEngine, QString());
    }

    // The option index is the position in the list shown and has to match the effect stored: 0 is
    // none, 3 is blinkThenStay. The extra fields follow that effect, with the stay seconds hidden
    // for both of these and the blink fields shown for 3.
    void switches_dropDowns_andWhichFieldsShow()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(page->optionsOf(u"popupEffect"_s),
                 (QStringList{u"不弹框"_s, u"短时间停留"_s, u"一直停留(直到下一个叫号)"_s, u"闪烁后停留"_s, u"闪烁后消失"_s}));
        QVERIFY(page->staySecondsShown());
        QVERIFY(!page->blinkFieldsShown());
        page->chooseOption(u"popupEffect"_s, 3);
        QCOMPARE(tv.settings.state().popupEffect, TvCallPopupEffect::blinkThenStay);
        QVERIFY(!page->staySecondsShown());
        QVERIFY(page->blinkFieldsShown());
        page->chooseOption(u"popupEffect"_s, 0);
        QVERIFY(!page->staySecondsShown());
        QVERIFY(!page->blinkFieldsShown());
        page->chooseOption(u"popupEffect"_s, 9); // out of range: nothing
        // The effect is still none from the choice of option 0 above, so the refused index neither
        // wrapped round nor fell to the last option.
        QCOMPARE(tv.settings.state().popupEffect, TvCallPopupEffect::none);
        page->chooseOption(u"queueOverflowMode"_s, 1);
        QCOMPARE(tv.settings.state().queueOverflowMode, TvQueueOverflowMode::fitScreen);
        QCOMPARE(page->optionIndex(u"queueOverflowMode"_s), 1);
        page->setFlag(u"showCalledList"_s, false);
        QVERIFY(!tv.settings.state().showCalledList);
        // The page's own getter has to follow the store as well, since the page shows its state
        // through it.
        QVERIFY(!page->showCalledList());
        // Stored at once, as JSON under its key.
        const TvCallSettings stored =
            TvCallSettings::fromJson(tv.rig.prefs.getString(TvCallSettingsNotifier::preferencesKey).value_or(QString()));
        QVERIFY(!stored.showCalledList);
        QCOMPARE(stored.queueOverflowMode, TvQueueOverflowMode::fitScreen);
    }

    void audioCount_betweenOneAndFive()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(page->audioCount(), 1);
        QVERIFY(!page->canDecreaseCount());
        page->stepAudioCount(-1);
        QCOMPARE(tv.settings.state().audioCount, 1);
        // Four steps already lead from 1 to 5; the other two push against the upper limit and must
        // change nothing.
        for (int i = 0; i < 6; ++i)
            page->stepAudioCount(1);
        QCOMPARE(tv.settings.state().audioCount, 5);
        QVERIFY(!page->canIncreaseCount());
        QVERIFY(page->canDecreaseCount());
    }

    void rate_headingPresetsAndSlider()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(page->rateHeading(), u"标准（0.50x）"_s);
        QCOMPARE(page->rateLabel(), u"0.50x"_s);
        const QVariantList presets = page->ratePresets();
        QCOMPARE(presets.size(), 3);
        // The active mark is derived from the current rate: at the starting 0.50 only the middle
        // preset may carry it.
        QVERIFY(!presets.at(0).toMap().value(u"active"_s).toBool());
        QVERIFY(presets.at(1).toMap().value(u"active"_s).toBool());
        page->choosePreset(0);
        QCOMPARE(tv.settings.state().speechRate, 0.3);
        QCOMPARE(page->rateHeading(), u"慢速（0.30x）"_s);
        page->choosePreset(2);
        QCOMPARE(tv.settings.state().speechRate, 0.8);
        QCOMPARE(page->rateHeading(), u"快速（0.80x）"_s);
        // The rate is rounded to two decimals before it is stored, so 0.456 becomes 0.46 and the
        // slider reads back the same rounded value.
        page->setRate(0.456);
        QCOMPARE(tv.settings.state().speechRate, 0.46);
        QCOMPARE(page->rateSliderValue(), 0.46);
    }

    void hex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value"); // -1: nothing
        // Six digits carry no alpha, so the colour is made opaque: FF9800 becomes FFFF9800. With
        // eight digits the first two are the alpha.
        QTest::newRow("six digits") << u"FF9800"_s << qint64(0xFFFF9800);
        QTest::newRow("eight digits") << u"80FF9800"_s << qint64(0x80FF9800);
        QTest::newRow("hash") << u"#80FF9800"_s << qint64(0x80FF9800);
        QTest::newRow("0x") << u" 0x80ff9800 "_s << qint64(0x80FF9800);
        // A length between six and eight is refused, not padded or cut.
        QTest::newRow("seven") << u"FF98000"_s << qint64(-1);
        QTest::newRow("not hex") << u"GGGGGGGG"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    void hex()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        const std::optional<quint32> parsed = TvColorPickerController::parseHex(text);
        // The comparison is made in 64 bits so that -1 can stand for no colour: opaque white,
        // 0xFFFFFFFF, would itself read as -1 in a signed 32-bit number.
        QCOMPARE(parsed ? qint64(*parsed) : qint64(-1), value);
    }

    // The picker works on a value of its own, and the record changes only when the dialog is
    // answered with 确认. The first round changes the colour twice and cancels; the second confirms.
    void colourPicker_storesTheConfirmedColourOnly()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(page->colorText(u"popupBackgroundColor"_s), u"#DD000000"_s);
        QVERIFY(page->colorIsDark(u"popupBackgroundColor"_s));
        QVERIFY(!page->colorIsDark(u"calledListBackgroundColor"_s));

        page->pickColor(u"popupNumberColor"_s);
        tv.rig.settle();
        QCOMPARE(tv.rig.currentDialogTitle(), u"号码颜色"_s);
        // The controller belongs to the open dialog's options, so this pointer is of use only
        // while that dialog lasts.
        auto *picker = qobject_cast<TvColorPickerController *>(tv.rig.dialogs.current()->options().controller.get());
        QVERIFY(picker);
        QCOMPARE(picker->hexText(), u"FFFF9800"_s);
        // The picker opens with the swatch that matches the stored colour already selected.
        QCOMPARE(picker->selectedSwatch(), 4);
        picker->chooseSwatch(8);
        QCOMPARE(picker->hexText(), u"FF2196F3"_s);
        picker->typeHex(u"00ff0"_s); // not a colour yet: the value stays
        QCOMPARE(picker->argb(), 0xFF2196F3u);
        picker->typeHex(u"00FF00"_s);
        QCOMPARE(picker->argb(), 0xFF00FF00u);
        QVERIFY(tv.rig.answer(u"取消"_s));
        tv.rig.settle();
        QCOMPARE(tv.settings.state().popupNumberColor, qint64(0xFFFF9800));

        page->pickColor(u"popupNumberColor"_s);
        tv.rig.settle();
        // The second dialog has a controller of its own, so it is fetched again instead of using
        // the pointer from the cancelled one.
        picker = qobject_cast<TvColorPickerController *>(tv.rig.dialogs.current()->options().controller.get());
        picker->typeHex(u"#FF00FF00"_s);
        QVERIFY(tv.rig.answer(u"确认"_s));
        tv.rig.settle();
        QCOMPARE(tv.settings.state().popupNumberColor, qint64(0xFF00FF00));
    }

    void templateChips_insertAtTheCursorOrAppend()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(page->templateChips().at(0).toMap().value(u"text"_s).toString(), u"号码 {{queueNo}}"_s);
        // A cursor of -1 means there is none, so the tag goes to the end. The result is the cursor
        // position just after the inserted tag, here the length of the whole text, 26.
        QCOMPARE(page->insertTag(1, -1, -1), int(u"请{queueNo}号顾客取餐{queueName}"_s.size()));
        QCOMPARE(tv.settings.state().callTemplate, u"请{queueNo}号顾客取餐{queueName}"_s);
        // The selection "{queueNo}" is replaced.
        QCOMPARE(page->insertTag(2, 1, 10), 1 + int(u"{personNum}"_s.size()));
        QCOMPARE(tv.settings.state().callTemplate, u"请{personNum}号顾客取餐{queueName}"_s);
        QCOMPARE(page->typedTexts().value(u"callTemplate"_s).toString(), tv.settings.state().callTemplate);
    }

    void engines_copiedOnceTheVoiceServiceHasStarted_previewSpeaksTheTemplate()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        // The voice service starts on the rig's clock, so the engine getters are read only after
        // time has been moved on.
        tv.rig.clock.advance(200);
        QVERIFY(page->enginesPresent());
        QVERIFY(page->languageAvailable());
        QVERIFY(page->speechReady());
        QCOMPARE(page->engineNames().size(), 2);
        QCOMPARE(page->previewNote(), QString());

        // The count is taken first so that the check sees just the one utterance the preview adds.
        const qsizetype before = tv.spoken().size();
        page->preview();
        tv.rig.clock.advance(100);
        QCOMPARE(tv.spoken().size(), before + 1);
        // Only the ending is compared, because the number spoken in place of {queueNo} is not what
        // this case is about.
        QVERIFY(tv.spoken().last().endsWith(u"号顾客取餐"_s));

        page->chooseEngine(1);
        tv.rig.clock.advance(100);
        // The engine is stored by name, while the page's index is a position in the list of names.
        QCOMPARE(tv.settings.state().ttsEngine, page->engineNames().at(1));
        QCOMPARE(page->engineIndex(), 1);
    }

    void save_andRestoreAfterConfirmation()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        page->typeNumber(u"popupStaySeconds"_s, u"20"_s);
        page->typeText(u"calledEmptyText"_s, u"无"_s);
        page->save();
        QCOMPARE(tv.rig.dialogs.noticeText(), u"保存成功"_s);
        QVERIFY(tv.rig.prefs.contains(TvCallSettingsNotifier::preferencesKey));

        // With writes failing, save must report an error notice that begins with the failure text.
        // Writes are allowed again before the restore steps, which change the preferences too.
        tv.rig.prefs.setFailWrites(true);
        page->save();
        QVERIFY(tv.rig.dialogs.noticeIsError());
        QVERIFY2(tv.rig.dialogs.noticeText().startsWith(u"保存失败："_s), qPrintable(tv.rig.dialogs.noticeText()));
        tv.rig.prefs.setFailWrites(false);

        page->restoreDefaults();
        tv.rig.settle();
        QCOMPARE(tv.rig.currentDialogTitle(), u"恢复默认"_s);
        QVERIFY(tv.rig.answer(u"取消"_s));
        tv.rig.settle();
        // The 20 typed earlier is still there, so cancelling the question restored nothing.
        QCOMPARE(tv.settings.state().popupStaySeconds, 20);

        page->restoreDefaults();
        tv.rig.settle();
        QVERIFY(tv.rig.answer(u"确认"_s));
        tv.rig.settle();
        QCOMPARE(tv.settings.state(), TvCallSettings::defaults());
        // Restoring removes the record under the key instead of writing the defaults there.
        QVERIFY(!tv.rig.prefs.contains(TvCallSettingsNotifier::preferencesKey));
        QCOMPARE(tv.rig.dialogs.noticeText(), u"已恢复默认设置"_s);
        // The field texts have to be refilled after a restore; otherwise 20 and 无, typed above,
        // would still stand in the fields while the record held the defaults.
        const QVariantMap typed = page->typedTexts();
        QCOMPARE(typed.value(u"popupStaySeconds"_s).toString(), u"15"_s);
        QCOMPARE(typed.value(u"popupBlinkCount"_s).toString(), u"3"_s);
        QCOMPARE(typed.value(u"popupBlinkDurationMs"_s).toString(), u"500"_s);
        QCOMPARE(typed.value(u"popupNumberFontSize"_s).toString(), u"72"_s);
        QCOMPARE(typed.value(u"popupTextFontSize"_s).toString(), u"36"_s);
        QCOMPARE(typed.value(u"calledListFontSize"_s).toString(), u"20"_s);
        QCOMPARE(typed.value(u"queueEmptyText"_s).toString(), u"暂无排队信息"_s);
        QCOMPARE(typed.value(u"calledEmptyText"_s).toString(), u"暂无"_s);
        QCOMPARE(typed.value(u"callTemplate"_s).toString(), u"请{queueNo}号顾客取餐"_s);
    }
};

// The class has Q_OBJECT and is defined in this source file, so moc's output is included below it;
// without that its meta-object code would be missing when linking.
KDS_TEST_CLASS(TvSettingsTest)

#include "tv_settings_test.moc"
