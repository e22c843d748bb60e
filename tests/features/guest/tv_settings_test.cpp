// The TV call settings page: every control stores at once, typed numbers held to their limits, the rate
// presets, the colour picker, the template chips, the engine state, save and restore.
#include "test_registry.h"
#include "tv_test_support.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// Drives the TV call settings controller without its QML, through the same form models its
// delegates edit. Tests that need the page build their own TvRig, so no setting leaks from one to
// the next. An edit goes from the form row to the page controller, then to the settings notifier,
// whose state is compared with the row's text and with the JSON held in the preferences. Settings
// changed through the rig before the page opens show how the fields are filled from the record.
// Dialogs and the voice service finish on the rig's fake clock, so settle() or advance() has to
// come before their results are read.
class TvSettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row gives the field's key, the typed text and the number that must be in the record
    // afterwards. Text that does not read leaves the default, so "12a" and "1.5" keep 15 in the
    // whole-number seconds field. A number that reads but lies outside the limits is moved to the
    // nearer one: 0 and -4 become 1, 500 becomes 300.
    void typedNumbers_storedWhenTheyRead_heldToTheirLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("stay 12") << u"popupStaySeconds"_s << u"12"_s << 12.0;
        QTest::newRow("stay digits and a letter") << u"popupStaySeconds"_s << u"12a"_s << 15.0;
        QTest::newRow("stay decimal") << u"popupStaySeconds"_s << u"1.5"_s << 15.0;
        QTest::newRow("stay 0") << u"popupStaySeconds"_s << u"0"_s << 1.0;
        QTest::newRow("stay negative") << u"popupStaySeconds"_s << u"-4"_s << 1.0;
        QTest::newRow("blink ms 10") << u"popupBlinkDurationMs"_s << u"10"_s << 50.0;
        QTest::newRow("blink ms 800") << u"popupBlinkDurationMs"_s << u"800"_s << 800.0;
        QTest::newRow("blink count -1") << u"popupBlinkCount"_s << u"-1"_s << 0.0;
        QTest::newRow("number font 500") << u"popupNumberFontSize"_s << u"500"_s << 300.0;
        QTest::newRow("text font 2") << u"popupTextFontSize"_s << u"2"_s << 8.0;
        // The blanks around the number are dropped and the half is kept, unlike the seconds field,
        // which refuses a decimal.
        QTest::newRow("list font 24.5") << u"calledListFontSize"_s << u" 24.5 "_s << 24.5;
        // An emptied field does not read as 0, which would be raised to a lower limit; the default
        // 20 stays.
        QTest::newRow("list font empty") << u"calledListFontSize"_s << QString() << 20.0;
    }
    void typedNumbers_storedWhenTheyRead_heldToTheirLimits()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        kdstest::TvRig tv;
        // The blink fields show (and take typing) only with a blinking popup.
        if (field.startsWith(u"popupBlink"_s))
            tv.editSettings([](TvCallSettings &s) { s.popupEffect = TvCallPopupEffect::blinkThenStay; });
        // Opened after the popup effect is set, so the page starts with the blink rows shown.
        auto *page = tv.openSettings();
        kdstest::editField(page, field, typed);
        // The record's map uses the same keys as the form rows, so one column serves both the edit
        // and the lookup. Reading as double lets whole-number and decimal fields share the
        // "stored" column.
        const Json map = tv.settings.state().toMap();
        QCOMPARE(map.at(field.toStdString()).get<double>(), stored);
        // What is in memory is what the preferences hold.
        if (const std::optional<QString> text = tv.rig.prefs.getString(TvCallSettingsNotifier::preferencesKey))
            QCOMPARE(TvCallSettings::fromJson(*text), tv.settings.state());
    }

    // The three sections' rows in order with the labels the page shows.
    void forms_showTheSectionsRowsAndLabels()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        // Collects the labels of hidden rows too. That is why the blink fields appear in the popup
        // list below although the default effect hides them.
        const auto labels = [](const FormModel *form) {
            QStringList list;
            for (const FormRow &row : form->rows())
                list.append(row.label);
            return list;
        };
        QCOMPARE(page->layoutForm()->title(), u"布局"_s);
        // The empty string stands for a row without a label, third in the layout form; leaving it
        // out would shift the labels after it.
        QCOMPARE(labels(page->layoutForm()),
                 (QStringList{u"排列方向"_s, u"显示已叫号列表"_s, QString(), u"已叫号模块"_s, u"模块背景色"_s,
                              u"文字颜色"_s, u"内容字号"_s, u"无内容时文本"_s}));
        QCOMPARE(page->queueForm()->title(), u"排队区"_s);
        QCOMPARE(labels(page->queueForm()), (QStringList{u"排列方向"_s, u"超出屏幕时"_s, u"无内容时文本"_s}));
        QCOMPARE(page->popupForm()->title(), u"叫号弹框"_s);
        QCOMPARE(
            labels(page->popupForm()),
            (QStringList{u"启用语音播报"_s, u"声音次数"_s, u"播报语速"_s, u"弹框效果"_s, u"短时间停留(秒)"_s,
                         u"闪烁次数"_s, u"闪烁单次时长(毫秒)"_s, u"弹框排版"_s, u"弹框尺寸"_s,
                         u"注：顶部横幅 / 全屏排版不受弹框尺寸影响"_s, u"号码字体大小"_s, u"文案字体大小"_s,
                         u"号码颜色"_s, u"文案颜色"_s, u"框体背景色"_s, u"图标颜色"_s, u"语音引擎"_s, u"播报模板"_s}));
        // The order of the options matters as well as their text, because an edit passes the
        // option's index.
        QCOMPARE(kdstest::formRow(page, u"layout"_s)->options, (QStringList{u"左右排列"_s, u"上下排列"_s}));
        QCOMPARE(page->templateHint(), kdstest::formRow(page, u"callTemplate"_s)->hint);
        QVERIFY(!page->templateHint().isEmpty());
    }

    // A typed number that does not read stores nothing and says so under the field until one that reads.
    void typedNumber_thatDoesNotRead_showsItsErrorUntilOneDoes()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        // The refused text stays in the row beside its error, so the user can correct it, while
        // the record keeps the default 72.
        kdstest::editField(page, u"popupNumberFontSize"_s, u"4a"_s);
        QCOMPARE(tv.settings.state().popupNumberFontSize, 72.0);
        QCOMPARE(kdstest::formRow(page, u"popupNumberFontSize"_s)->error, u"请输入有效的数字"_s);
        QCOMPARE(kdstest::formRow(page, u"popupNumberFontSize"_s)->text, u"4a"_s);
        // A text that reads clears the error, replaces the row's text and reaches the preferences
        // without a call to save().
        kdstest::editField(page, u"popupNumberFontSize"_s, u"48"_s);
        QCOMPARE(tv.settings.state().popupNumberFontSize, 48.0);
        QCOMPARE(kdstest::formRow(page, u"popupNumberFontSize"_s)->error, QString());
        QCOMPARE(kdstest::formRow(page, u"popupNumberFontSize"_s)->text, u"48"_s);
        QCOMPARE(TvCallSettings::fromJson(*tv.rig.prefs.getString(TvCallSettingsNotifier::preferencesKey))
                     .popupNumberFontSize,
                 48.0);
    }

    // Covers both directions: record to field when the page opens, and field to record on an edit.
    void typedTexts_storedAsTyped_fieldsFilledFromTheRecord()
    {
        kdstest::TvRig tv;
        tv.editSettings([](TvCallSettings &s) { s.popupNumberFontSize = 72.5; });
        auto *page = tv.openSettings();
        // The field shows whole numbers for this size, so 72.5 in the record appears as 72.
        QCOMPARE(kdstest::formRow(page, u"popupNumberFontSize"_s)->text, u"72"_s);
        QCOMPARE(page->templateText(), u"请{queueNo}号顾客取餐"_s);
        // Unlike an emptied number field, an emptied text is a valid value: it is stored as empty
        // and does not fall back to the default wording.
        kdstest::editField(page, u"queueEmptyText"_s, QString());
        QCOMPARE(tv.settings.state().queueEmptyText, QString());
        kdstest::editField(page, u"ttsEngine"_s, u"x"_s); // not a typed field
        QCOMPARE(tv.settings.state().ttsEngine, QString());
    }

    // Drop-downs are edited by option index and switches by bool. The popup effect decides which
    // timing rows show: a short stay shows the seconds, a blinking effect shows the count and
    // duration, and no popup shows neither.
    void switches_dropDowns_andWhichFieldsShow()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(kdstest::formRow(page, u"popupEffect"_s)->options,
                 (QStringList{u"不弹框"_s, u"短时间停留"_s, u"一直停留(直到下一个叫号)"_s, u"闪烁后停留"_s,
                              u"闪烁后消失"_s}));
        // Both lambdas look the row up again on each call, so they report the visibility after the
        // latest edit.
        const auto staySecondsShown = [page] { return kdstest::formRow(page, u"popupStaySeconds"_s)->visible; };
        const auto blinkFieldsShown = [page] {
            return QList<bool>{kdstest::formRow(page, u"popupBlinkCount"_s)->visible,
                               kdstest::formRow(page, u"popupBlinkDurationMs"_s)->visible};
        };
        QVERIFY(staySecondsShown());
        QCOMPARE(blinkFieldsShown(), (QList<bool>{false, false}));
        // Index 3 is the fourth option, blink then stay. The seconds row gives way to the two
        // blink rows in the same step.
        kdstest::editField(page, u"popupEffect"_s, 3);
        QCOMPARE(tv.settings.state().popupEffect, TvCallPopupEffect::blinkThenStay);
        QVERIFY(!staySecondsShown());
        QCOMPARE(blinkFieldsShown(), (QList<bool>{true, true}));
        kdstest::editField(page, u"popupEffect"_s, 0);
        QVERIFY(!staySecondsShown());
        QCOMPARE(blinkFieldsShown(), (QList<bool>{false, false}));
        kdstest::editField(page, u"popupEffect"_s, 9); // out of range: nothing
        // There are five options, 0 to 4, so 9 is ignored and the effect chosen just before, none
        // at index 0, remains.
        QCOMPARE(tv.settings.state().popupEffect, TvCallPopupEffect::none);
        kdstest::editField(page, u"queueOverflowMode"_s, 1);
        QCOMPARE(tv.settings.state().queueOverflowMode, TvQueueOverflowMode::fitScreen);
        QCOMPARE(kdstest::formRow(page, u"queueOverflowMode"_s)->value.toInt(), 1);
        kdstest::editField(page, u"showCalledList"_s, false);
        QVERIFY(!tv.settings.state().showCalledList);
        // With the called list switched off, the colour row that styles it is hidden too.
        QVERIFY(!kdstest::formRow(page, u"calledListBackgroundColor"_s)->visible);
        // Stored at once, as JSON under its key.
        const TvCallSettings stored = TvCallSettings::fromJson(
            tv.rig.prefs.getString(TvCallSettingsNotifier::preferencesKey).value_or(QString()));
        QVERIFY(!stored.showCalledList);
        QCOMPARE(stored.queueOverflowMode, TvQueueOverflowMode::fitScreen);
    }

    // The stepper holds the count within 1 to 5, and its canDecrease and canIncrease roles tell
    // the delegate when a limit is reached.
    void audioCount_betweenOneAndFive()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        const QString count = u"audioCount"_s;
        QCOMPARE(kdstest::formRow(page, count)->text, u"1"_s);
        QVERIFY(!kdstest::formRole(page, count, "canDecrease").toBool());
        page->popupForm()->step(count, -1);
        QCOMPARE(tv.settings.state().audioCount, 1);
        // From 1, four steps reach 5; the two further steps must change nothing instead of
        // counting on to 7.
        for (int i = 0; i < 6; ++i)
            page->popupForm()->step(count, 1);
        QCOMPARE(tv.settings.state().audioCount, 5);
        QCOMPARE(kdstest::formRow(page, count)->text, u"5"_s);
        QVERIFY(!kdstest::formRole(page, count, "canIncrease").toBool());
        QVERIFY(kdstest::formRole(page, count, "canDecrease").toBool());
    }

    // The heading joins the preset's name with the rate, and the label gives the rate alone.
    // Presets 0, 1 and 2 stand for 0.30, 0.50 and 0.80, with the middle one active by default.
    void rate_headingPresetsAndSlider()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        QCOMPARE(page->rateHeading(), u"标准（0.50x）"_s);
        QCOMPARE(page->rateLabel(), u"0.50x"_s);
        const QVariantList presets = page->ratePresets();
        QCOMPARE(presets.size(), 3);
        QVERIFY(!presets.at(0).toMap().value(u"active"_s).toBool());
        QVERIFY(presets.at(1).toMap().value(u"active"_s).toBool());
        page->choosePreset(0);
        QCOMPARE(tv.settings.state().speechRate, 0.3);
        QCOMPARE(page->rateHeading(), u"慢速（0.30x）"_s);
        page->choosePreset(2);
        QCOMPARE(tv.settings.state().speechRate, 0.8);
        QCOMPARE(page->rateHeading(), u"快速（0.80x）"_s);
        // The slider delivers arbitrary fractions. The rate is rounded to two decimals before it
        // is stored, so 0.456 becomes 0.46 and the slider then reads that stored value.
        page->setRate(0.456);
        QCOMPARE(tv.settings.state().speechRate, 0.46);
        QCOMPARE(page->rateSliderValue(), 0.46);
    }

    // Six digits are taken as an opaque colour and get FF in front; eight digits carry their own
    // alpha first. A leading # or 0x, blanks around the text and lower case are accepted, while
    // other lengths give nothing.
    void hex_data()
    {
        QTest::addColumn<QString>("text");
        // A 64-bit column keeps -1 apart from opaque white, which as a 32-bit value has the same
        // bits as -1.
        QTest::addColumn<qint64>("value"); // -1: nothing
        QTest::newRow("six digits") << u"FF9800"_s << qint64(0xFFFF9800);
        QTest::newRow("eight digits") << u"80FF9800"_s << qint64(0x80FF9800);
        QTest::newRow("hash") << u"#80FF9800"_s << qint64(0x80FF9800);
        QTest::newRow("0x") << u" 0x80ff9800 "_s << qint64(0x80FF9800);
        QTest::newRow("seven") << u"FF98000"_s << qint64(-1);
        QTest::newRow("not hex") << u"GGGGGGGG"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }
    // The parser is static, so this test needs neither a rig nor an open dialog.
    void hex()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        const std::optional<quint32> parsed = TvColorPickerController::parseHex(text);
        QCOMPARE(parsed ? qint64(*parsed) : qint64(-1), value);
    }

    // Choosing a swatch or typing changes the picker's own value. The record takes it when the
    // dialog is confirmed, and cancelling leaves the old colour.
    void colourPicker_storesTheConfirmedColourOnly()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        // The row writes the colour with a # and the alpha first, here DD over black. The "dark"
        // role tells the delegate that this background is dark, which the called list's is not.
        QCOMPARE(kdstest::formRow(page, u"popupBackgroundColor"_s)->text, u"#DD000000"_s);
        QVERIFY(kdstest::formRole(page, u"popupBackgroundColor"_s, "dark").toBool());
        QVERIFY(!kdstest::formRole(page, u"calledListBackgroundColor"_s, "dark").toBool());

        page->popupForm()->activate(u"popupNumberColor"_s); // a tap on the swatch
        // Tapping the row opens the dialog; settling first makes it the current dialog before its
        // title and controller are read.
        tv.rig.settle();
        QCOMPARE(tv.rig.currentDialogTitle(), u"号码颜色"_s);
        auto *picker = qobject_cast<TvColorPickerController *>(tv.rig.dialogs.current()->options().controller.get());
        QVERIFY(picker);
        // The picker opens on the stored colour, written without the # that the row shows, and
        // marks the matching swatch, number 4.
        QCOMPARE(picker->hexText(), u"FFFF9800"_s);
        QCOMPARE(picker->selectedSwatch(), 4);
        picker->chooseSwatch(8);
        QCOMPARE(picker->hexText(), u"FF2196F3"_s);
        picker->typeHex(u"00ff0"_s); // not a colour yet: the value stays
        QCOMPARE(picker->argb(), 0xFF2196F3u);
        // Six digits replace the whole value, alpha included, so 00FF00 gives opaque green.
        picker->typeHex(u"00FF00"_s);
        QCOMPARE(picker->argb(), 0xFF00FF00u);
        QVERIFY(tv.rig.answer(u"取消"_s));
        tv.rig.settle();
        // The picker had already moved to green when it was cancelled, yet the record still holds
        // the orange it opened with.
        QCOMPARE(tv.settings.state().popupNumberColor, qint64(0xFFFF9800));

        page->pickColor(u"popupNumberColor"_s);
        tv.rig.settle();
        // The second dialog has its own controller, so the pointer is fetched again; the earlier
        // one belonged to the cancelled dialog.
        picker = qobject_cast<TvColorPickerController *>(tv.rig.dialogs.current()->options().controller.get());
        picker->typeHex(u"#FF00FF00"_s);
        QVERIFY(tv.rig.answer(u"确认"_s));
        tv.rig.settle();
        QCOMPARE(tv.settings.state().popupNumberColor, qint64(0xFF00FF00));
    }

    // insertTag takes a chip index and the selection's start and end, and returns where the cursor
    // belongs after the inserted tag. A position of -1 means no cursor is known, and the tag is
    // appended.
    void templateChips_insertAtTheCursorOrAppend()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        // The chip's label shows the tag in double braces, but the tag goes into the template with
        // single ones.
        QCOMPARE(page->templateChips().at(0).toMap().value(u"text"_s).toString(), u"号码 {{queueNo}}"_s);
        // The default template has 15 characters and {queueName} has 11, so the cursor lands at
        // 26, the end of the text.
        QCOMPARE(page->insertTag(1, -1, -1), int(u"请{queueNo}号顾客取餐{queueName}"_s.size()));
        QCOMPARE(tv.settings.state().callTemplate, u"请{queueNo}号顾客取餐{queueName}"_s);
        // The selection "{queueNo}" is replaced.
        QCOMPARE(page->insertTag(2, 1, 10), 1 + int(u"{personNum}"_s.size()));
        // The end position is exclusive: 1 to 10 covers the nine characters of {queueNo}. The new
        // tag has 11 characters, which puts the cursor at 12.
        QCOMPARE(tv.settings.state().callTemplate, u"请{personNum}号顾客取餐{queueName}"_s);
        QCOMPARE(page->templateText(), tv.settings.state().callTemplate);
    }

    void engines_copiedOnceTheVoiceServiceHasStarted_previewSpeaksTheTemplate()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        // The voice service starts with a delay on the fake clock; the engine list and the ready
        // flags are read after that time has passed.
        tv.rig.clock.advance(200);
        QVERIFY(page->enginesPresent());
        QVERIFY(page->languageAvailable());
        QVERIFY(page->speechReady());
        QCOMPARE(page->engineNames().size(), 2);
        QCOMPARE(page->previewNote(), QString());

        // Counting from here keeps the check on what preview() adds, whatever was spoken earlier.
        const qsizetype before = tv.spoken().size();
        page->preview();
        tv.rig.clock.advance(100);
        QCOMPARE(tv.spoken().size(), before + 1);
        // The sample number put in place of {queueNo} is left open; the fixed end of the template
        // is what is compared.
        QVERIFY(tv.spoken().last().endsWith(u"号顾客取餐"_s));

        page->chooseEngine(1);
        tv.rig.clock.advance(100);
        // The page chooses by index but the record keeps the engine's name, and engineIndex()
        // gives the position back.
        QCOMPARE(tv.settings.state().ttsEngine, page->engineNames().at(1));
        QCOMPARE(page->engineIndex(), 1);
    }

    // Runs in stages on one page: a save that succeeds, a save whose write fails, a restore that
    // is cancelled and a restore that is confirmed.
    void save_andRestoreAfterConfirmation()
    {
        kdstest::TvRig tv;
        auto *page = tv.openSettings();
        kdstest::editField(page, u"popupStaySeconds"_s, u"20"_s);
        kdstest::editField(page, u"calledEmptyText"_s, u"无"_s);
        page->save();
        QCOMPARE(tv.rig.dialogs.noticeText(), u"保存成功"_s);
        QVERIFY(tv.rig.prefs.contains(TvCallSettingsNotifier::preferencesKey));

        tv.rig.prefs.setFailWrites(true);
        page->save();
        QVERIFY(tv.rig.dialogs.noticeIsError());
        QVERIFY2(tv.rig.dialogs.noticeText().startsWith(u"保存失败："_s), qPrintable(tv.rig.dialogs.noticeText()));
        // Writes must work again before the restore, which changes the preferences too.
        tv.rig.prefs.setFailWrites(false);

        page->restoreDefaults();
        tv.rig.settle();
        QCOMPARE(tv.rig.currentDialogTitle(), u"恢复默认"_s);
        QVERIFY(tv.rig.answer(u"取消"_s));
        tv.rig.settle();
        // Cancelling leaves the edited 20 in place; a restore that did not wait for the answer
        // would show 15 here.
        QCOMPARE(tv.settings.state().popupStaySeconds, 20);

        page->restoreDefaults();
        tv.rig.settle();
        QVERIFY(tv.rig.answer(u"确认"_s));
        tv.rig.settle();
        QCOMPARE(tv.settings.state(), TvCallSettings::defaults());
        // Restoring removes the key instead of writing the defaults under it.
        QVERIFY(!tv.rig.prefs.contains(TvCallSettingsNotifier::preferencesKey));
        QCOMPARE(tv.rig.dialogs.noticeText(), u"已恢复默认设置"_s);
        // The open page must refill its rows from the restored record; otherwise the edited 20 and
        // "无" would still stand in their fields.
        const auto typed = [page](const char *key) { return kdstest::formRow(page, QString::fromLatin1(key))->text; };
        QCOMPARE(typed("popupStaySeconds"), u"15"_s);
        QCOMPARE(typed("popupBlinkCount"), u"3"_s);
        QCOMPARE(typed("popupBlinkDurationMs"), u"500"_s);
        QCOMPARE(typed("popupNumberFontSize"), u"72"_s);
        QCOMPARE(typed("popupTextFontSize"), u"36"_s);
        QCOMPARE(typed("calledListFontSize"), u"20"_s);
        QCOMPARE(typed("queueEmptyText"), u"暂无排队信息"_s);
        QCOMPARE(typed("calledEmptyText"), u"暂无"_s);
        QCOMPARE(page->templateText(), u"请{queueNo}号顾客取餐"_s);
    }
};

KDS_TEST_CLASS(TvSettingsTest)

#include "tv_settings_test.moc"
