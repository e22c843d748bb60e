// The settings screen through the application's own wiring: it opens on the server group, applies switches
// and choices at once, keeps typed text until save, saves only what was typed (refusing what is out of
// bounds), asks before a mode change, and keeps the theme colour across a restart.
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "core/theme/app_settings.h"
#include "features/settings/kds_quick_settings_controller.h"
#include "features/settings/kds_settings_controller.h"
#include "features/settings/theme_color_picker_controller.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "golden/golden.h"
#include "merrow/utils/json.h"
#include "scope_fakes/scope_scenes.h"
#include "settings_fakes/settings_scenes.h"
#include "shell_fakes/shell_rig.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QPointer>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

KdsSettingsController *openSettings(kdstest::ShellRig &rig)
{
    rig.setAuthenticated(true);
    rig.router->go(routes::kdsSettings);
    rig.settle();
    return qobject_cast<KdsSettingsController *>(rig.router->current()->controller());
}

int groupIndex(KdsSettingsController &c, TextKey title, const KdsLocalizations &texts)
{
    const QVariantList groups = c.groups();
    for (int i = 0; i < groups.size(); ++i)
        if (groups.at(i).toMap().value(u"title"_s).toString() == texts.text(title))
            return i;
    return -1;
}

const FormRow *rowOf(KdsSettingsController &c, const QString &key, FormModel **formOut = nullptr)
{
    for (QObject *o : c.sections()) {
        auto *form = qobject_cast<FormModel *>(o);
        if (const FormRow *row = form->row(key)) {
            if (formOut)
                *formOut = form;
            return row;
        }
    }
    return nullptr;
}

void edit(KdsSettingsController &c, const QString &key, const QVariant &value)
{
    FormModel *form = nullptr;
    QVERIFY2(rowOf(c, key, &form), qPrintable(key));
    form->edit(key, value);
}

// The first item under root, itself included, with this object name.
QQuickItem *descendant(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = descendant(child, name))
            return found;
    return nullptr;
}

// The visible item of the window with this object name.
QQuickItem *shown(kdstest::ShellStage &stage, const QString &name)
{
    for (QObject *found : stage.find(name))
        if (auto *item = qobject_cast<QQuickItem *>(found); item && item->isVisible())
            return item;
    return nullptr;
}

// The configurations whose drawn rows are kept as snapshots: the kitchen as it starts, a kitchen on the split
// board with many settings changed, and a pickup board.
kds::KdsConfig drawnConfig(const QString &name, kds::KdsConfig c)
{
    if (name == u"kds_custom" || name == u"kqd_custom") {
        c.outModelType = OutModelType::split;
        c.priority = PriorityMode::mealNo;
        c.isStand = false;
        c.isShowByProduction = true;
        c.isDishStatusFilter = true;
        c.addDishWindowMinutes = 25;
        c.baseFz = 30;
        c.itemNameFz = 18;
        c.qtyFz = 23; // not among the options
        c.serverIP = u"192.168.1.20"_s;
        c.serverPort = 9000;
        c.dyJcms = 2;
        c.isOpenItemScanBarcode = u"1"_s;
        c.timeoutColorL2 = qint64(0xFF102030);
        c.audioCount = 3;
        c.fastListNum = 9;
        c.orderRowsNum = 6;
        c.bgBlack = true;
    }
    if (name == u"kqd_custom")
        c.sysModelType = SysModelType::kqd;
    return c;
}

// The selected group's cards as the page draws them: each form's title and rows (their roles).
Json drawnSections(KdsSettingsController &c)
{
    Json sections = Json::array();
    for (QObject *o : c.sections()) {
        auto *form = qobject_cast<FormModel *>(o);
        sections.push_back(Json{{"title", form->title()}, {"rows", kdstest::snapshotModel(form)}});
    }
    return sections;
}

} // namespace

class SettingsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void opensOnTheServerGroup()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        QVERIFY(c);
        QCOMPARE(c->groups().size(), 10);
        QCOMPARE(c->selectedGroup(), 0);
        QVERIFY(rowOf(*c, u"SERVER_IP"_s));
        QVERIFY(rowOf(*c, u"SERVER_PORT"_s));
    }

    void typedTextSurvivesRedrawsAndOnlyEditedFieldsAreSaved()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        const KdsLocalizations &t = rig.texts.current();
        const int display = groupIndex(*c, tk::settings_display_config, t);
        c->selectGroup(display);
        edit(*c, u"COLUMN_NUM"_s, u"11"_s);
        edit(*c, u"BG_BLACK"_s, true); // applied at once, redraws
        rig.settle();
        QVERIFY(rig.config->state().bgBlack);
        QCOMPARE(rowOf(*c, u"COLUMN_NUM"_s)->text, u"11"_s);
        c->selectGroup(0);
        c->selectGroup(display);
        QCOMPARE(rowOf(*c, u"COLUMN_NUM"_s)->text, u"11"_s);
        QVERIFY(rig.config->state().columnNum != 11); // typing applies nothing

        // A newer value of a drawn but untouched field (a push from the cashier) is not written over.
        KdsConfig pushed = rig.config->state();
        pushed.rowNum = 7;
        rig.config->setState(pushed);
        QCOMPARE(rowOf(*c, u"ROW_NUM"_s)->text, u"7"_s);
        c->save();
        rig.settle();
        QCOMPARE(rig.config->state().columnNum, 11);
        QCOMPARE(rig.config->state().rowNum, 7);
        QVERIFY(rig.config->state().bgBlack);
        QCOMPARE(rig.dialogs.noticeText(), t.text(tk::settings_saved));
        QVERIFY(rig.uncaught.isEmpty());
    }

    // Every group of the screen as it is drawn, for a kitchen as it starts, a customised kitchen and a pickup
    // board: labels, kinds, values, options, descriptions and which rows show.
    void everyGroup_drawsItsRows_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"kds_default", "kds_custom", "kqd_custom"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyGroup_drawsItsRows()
    {
        QFETCH(QString, name);
        kdstest::ShellRig rig;
        rig.config->setState(drawnConfig(name, rig.config->state()));
        KdsSettingsController *c = openSettings(rig);
        QVERIFY(c);
        Json groups = Json::array();
        for (int g = 0; g < c->groups().size(); ++g) {
            c->selectGroup(g);
            rig.settle();
            groups.push_back(Json{{"selected", c->selectedGroup()}, {"sections", drawnSections(*c)}});
        }
        KDS_VERIFY_GOLDEN(u"settings_rows_"_s + name, groups);
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The configuration text the settings screens store, after a change through each kind of row, the voice
    // panel and the two quick settings screens: the stored form stays exactly as it is.
    void changesThroughEveryScreen_storeTheSameText()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        QVERIFY(c);
        const auto step = [&](const QString &key, int delta) {
            FormModel *form = nullptr;
            QVERIFY2(rowOf(*c, key, &form), qPrintable(key));
            form->step(key, delta);
            rig.settle();
        };
        const auto set = [&](const QString &key, const QVariant &value) {
            edit(*c, key, value);
            rig.settle();
        };
        set(u"SERVER_IP"_s, u"pos-01.local"_s);
        set(u"SERVER_PORT"_s, u" 8899 "_s);
        c->selectGroup(1);
        set(u"PRIORITY"_s, 2);
        set(u"ROW_NUM"_s, u"0"_s);
        set(u"COLUMN_NUM"_s, u"13"_s);
        set(u"SECONDARY_TIMEOUT"_s, u"15"_s);
        set(u"BG_BLACK"_s, true);
        set(u"DEBUG_MODE"_s, true);
        set(u"SIMPLE_ORDER"_s, true);
        c->selectGroup(2);
        set(u"IS_STAND"_s, false);
        set(u"IS_SHOW_BY_PRODUCTION"_s, true);
        set(u"IS_PRODUCTION"_s, false);
        set(u"BASE_FZ"_s, 3);
        set(u"ITEM_NAME_FZ"_s, 2);
        set(u"QTY_FZ"_s, 0);
        set(u"DISH_STATUS_FILTER"_s, true);
        step(u"KDS_ADD_DISH_WINDOW"_s, 1);
        set(u"ORDER_ROWS_NUM"_s, 4);
        set(u"ORDER_CLOUMNS_NUM"_s, 5);
        set(u"DY_JCMS"_s, 2);
        set(u"SPLIT_ALLREMARK"_s, true);
        c->selectGroup(3);
        set(u"IS_RETREAT"_s, true);
        c->selectGroup(4);
        set(u"IS_OPEN_ITEM_SCAN_BARCODE"_s, 2);
        set(u"PLAYTOPC"_s, true);
        c->selectGroup(6);
        step(u"AUDIO_COUNT"_s, 1);
        set(u"FAST_LIST_NUM"_s, u"7"_s);
        set(u"OPENKEYBORD"_s, true);
        c->save();
        rig.settle();
        KdsVoicePanelController *voice = c->voicePanel();
        voice->setUrgeEnabled(true);
        voice->setTimeoutVoiceMode(true);
        voice->increaseAlarmCount();
        voice->setRate(1.234);
        voice->setVolume(0.5);
        voice->chooseEngine(0);
        voice->newOrderBlock()->setText(u"新单 \"${tableName}\""_s);
        rig.settle();
        rig.router->push(routes::kdsTableSet);
        rig.settle();
        auto *table = qobject_cast<KdsQuickSettingsController *>(rig.router->current()->controller());
        QVERIFY(table);
        table->choose(u"IS_SALESTYPE_FILTER"_s, true);
        table->choose(u"COLUMN_NUM"_s, qint64(3));
        table->choosePriority(1);
        rig.settle();
        rig.router->push(routes::kdsFastSetting);
        rig.settle();
        auto *fast = qobject_cast<KdsQuickSettingsController *>(rig.router->current()->controller());
        QVERIFY(fast);
        fast->choose(u"QUEUE_COLUMNS_NUM"_s, qint64(4));
        fast->choose(u"QUEUE_BASE_FZ"_s, qint64(28));
        rig.settle();
        const std::optional<QString> stored = rig.prefs.getString(QString::fromLatin1(KdsConfigNotifier::configKey));
        QVERIFY(stored);
        KDS_VERIFY_GOLDEN(u"settings_stored_text"_s, (Json{{"kds_config", *stored}}));
        QVERIFY(rig.uncaught.isEmpty());
    }

    void refusedNumbersStoreNothing()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        const qint64 port = rig.config->state().serverPort;
        edit(*c, u"SERVER_PORT"_s, u"70000"_s);
        edit(*c, u"SERVER_IP"_s, u"10.0.0.9"_s);
        c->save();
        rig.settle();
        QCOMPARE(rig.config->state().serverPort, port);
        QCOMPARE(rig.config->state().serverIP, KdsConfig::initial().serverIP);
        QVERIFY(!rowOf(*c, u"SERVER_PORT"_s)->error.isEmpty());
        QVERIFY(rig.dialogs.noticeIsError());
        // Mending the field clears the reason and the save goes through.
        edit(*c, u"SERVER_PORT"_s, u"8899"_s);
        QVERIFY(rowOf(*c, u"SERVER_PORT"_s)->error.isEmpty());
        c->save();
        rig.settle();
        QCOMPARE(rig.config->state().serverPort, 8899);
        QCOMPARE(rig.config->state().serverIP, u"10.0.0.9"_s);
    }

    void stepperAndMakingSwitchApplyAtOnce()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        const KdsLocalizations &t = rig.texts.current();
        c->selectGroup(groupIndex(*c, tk::settings_basic, t));
        const FormRow *sound = rowOf(*c, u"AUDIO_COUNT"_s);
        QCOMPARE(sound->text, t.format(tk::settings_times, QString::number(rig.config->state().audioCount)));
        FormModel *form = nullptr;
        rowOf(*c, u"AUDIO_COUNT"_s, &form);
        form->step(u"AUDIO_COUNT"_s, 1);
        rig.settle();
        QCOMPARE(rig.config->state().audioCount, 2);

        c->selectGroup(groupIndex(*c, tk::settings_ui_settings, t));
        QVERIFY(!rowOf(*c, u"IS_SHOW_BY_PRODUCTION"_s)); // queueing is on by default
        edit(*c, u"IS_STAND"_s, false);
        rig.settle();
        QVERIFY(rowOf(*c, u"IS_SHOW_BY_PRODUCTION"_s));
    }

    // A switch of the device's mode signs the cook out (the login page asks again, in the new mode).
    void systemModeAsksThenGoesToLogin()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        KdsSettingsController *c = openSettings(rig);
        const KdsLocalizations &t = rig.texts.current();
        c->selectGroup(groupIndex(*c, tk::settings_display_config, t));
        edit(*c, u"SYS_MODEL_TYPE"_s, 0); // the mode already set still asks
        QCOMPARE(rig.currentDialogTitle(), t.text(tk::settings_switch_sys_mode));
        QVERIFY(rig.answer(t.text(tk::cancel)));
        rig.settle();
        QCOMPARE(rig.router->currentLocation(), routes::kdsSettings);
        QVERIFY(rig.state.state().isAuthenticated);
        edit(*c, u"SYS_MODEL_TYPE"_s, 2);
        QVERIFY(rig.answer(t.text(tk::settings_confirm_switch)));
        rig.settle();
        QCOMPARE(rig.config->state().sysModelType, SysModelType::tv);
        QCOMPARE(rig.router->currentLocation(), routes::kdsLogin);
        QVERIFY(!rig.state.state().isAuthenticated);
    }

    // A mode picked and its confirmation dismissed by a tap outside: the picker shows the mode in force again,
    // for both pickers that ask, and 保存 then saves and says so.
    void dismissedModeSwitch_putsThePickerBackOnTheModeInForce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("system mode") << u"SYS_MODEL_TYPE"_s;
        QTest::newRow("production mode") << u"OUT_MODEL_TYPE"_s;
    }
    void dismissedModeSwitch_putsThePickerBackOnTheModeInForce()
    {
        QFETCH(QString, key);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        KdsSettingsController *c = openSettings(rig);
        QVERIFY(c);
        const KdsLocalizations &t = rig.texts.current();
        c->selectGroup(groupIndex(*c, tk::settings_display_config, t));
        stage.grab();
        QQuickItem *box = descendant(shown(stage, u"form_"_s + key), u"formChoiceBox"_s);
        QVERIFY(box);
        QCOMPARE(box->property("currentIndex").toInt(), 0);
        const QString inForce = box->property("displayText").toString();
        // The box's own keys pick the next mode, as a pick from its list does.
        box->forceActiveFocus();
        QTest::keyClick(stage.window(), Qt::Key_Down);
        stage.grab();
        QCOMPARE(rig.dialogs.openCount(), 1);
        QCOMPARE(box->property("currentIndex").toInt(), 1);
        rig.dialogs.current()->dismiss();
        stage.grab();
        QCOMPARE(rig.dialogs.openCount(), 0);
        QCOMPARE(box->property("currentIndex").toInt(), 0);
        QCOMPARE(box->property("displayText").toString(), inForce);
        QCOMPARE(rig.config->state().sysModelType, SysModelType::kds);
        QCOMPARE(rig.config->state().outModelType, OutModelType::normal);
        stage.tap(shown(stage, u"settingsSave"_s));
        rig.settle();
        QCOMPARE(rig.dialogs.noticeText(), t.text(tk::settings_saved));
        QVERIFY(rig.uncaught.isEmpty());
    }

    void productionModeAsksOnlyForAChange()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        const KdsLocalizations &t = rig.texts.current();
        c->selectGroup(groupIndex(*c, tk::settings_display_config, t));
        edit(*c, u"OUT_MODEL_TYPE"_s, 0);
        QVERIFY(!rig.dialogs.current());
        edit(*c, u"OUT_MODEL_TYPE"_s, 1);
        QCOMPARE(rig.currentDialogTitle(), t.text(tk::settings_switch_out_model));
        QVERIFY(rig.answer(t.text(tk::confirm)));
        rig.settle();
        QCOMPARE(rig.config->state().outModelType, OutModelType::split);
        QCOMPARE(rig.router->currentLocation(), routes::kdsSplitMode);
    }

    // A configuration the preferences store refuses to write: every way the settings screens change it tells
    // the person in the screen's words, in red, with no "saved" notice; the store's own error is in the log.
    void refusedWrites_areShownInTheScreensWords_andLogged_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"save", "switch", "stepper", "outModel", "voice", "fastChip", "tablePriority"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void refusedWrites_areShownInTheScreensWords_andLogged()
    {
        QFETCH(QString, change);
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        QVERIFY(c);
        const KdsLocalizations &t = rig.texts.current();
        QStringList notices;
        QObject::connect(&rig.dialogs, &DialogService::noticeChanged, &rig.dialogs, [&] {
            if (rig.dialogs.isNoticeShown())
                notices.append(rig.dialogs.noticeText());
        });
        QPointer<KdsSettingsController> screen(c);
        rig.prefs.setFailWrites(true);
        rig.logs->clear();
        if (change == u"save") {
            edit(*c, u"SERVER_PORT"_s, u"8899"_s);
            c->save();
        } else if (change == u"switch") {
            c->selectGroup(groupIndex(*c, tk::settings_ui_settings, t));
            edit(*c, u"IS_STAND"_s, false);
        } else if (change == u"stepper") {
            c->selectGroup(groupIndex(*c, tk::settings_basic, t));
            FormModel *form = nullptr;
            QVERIFY(rowOf(*c, u"AUDIO_COUNT"_s, &form));
            form->step(u"AUDIO_COUNT"_s, 1);
        } else if (change == u"outModel") {
            c->selectGroup(groupIndex(*c, tk::settings_display_config, t));
            edit(*c, u"OUT_MODEL_TYPE"_s, 1);
            QVERIFY(rig.answer(t.text(tk::confirm)));
        } else if (change == u"voice") {
            c->voicePanel()->setVoiceEnabled(!c->voicePanel()->voiceEnabled());
        } else {
            const bool fast = change == u"fastChip";
            rig.router->push(fast ? routes::kdsFastSetting : routes::kdsTableSet);
            rig.settle();
            auto *quick = qobject_cast<KdsQuickSettingsController *>(rig.router->current()->controller());
            QVERIFY(quick);
            if (fast)
                quick->choose(u"QUEUE_COLUMNS_NUM"_s, qint64(4));
            else
                quick->choosePriority(int(PriorityMode::serial));
        }
        rig.settle();
        QCOMPARE(notices, QStringList{t.text(tk::config_save_failed)});
        QVERIFY(rig.dialogs.noticeIsError());
        QVERIFY2(rig.logs->contains(u"writes refused"_s), qPrintable(rig.logs->messages().join(u'\n')));
        QVERIFY(rig.uncaught.isEmpty());

        // Once the store writes again, the save action says so (where the change left the screen open).
        if (!screen)
            return;
        rig.prefs.setFailWrites(false);
        notices.clear();
        screen->save();
        rig.settle();
        QCOMPARE(notices, QStringList{t.text(tk::settings_saved)});
    }

    // A number field and the server's address of the drawn screen have the on-screen keypad (a kitchen's touch
    // screen has no keyboard): a tap on the field opens it, its keys type the value (the address with its dots),
    // and the save action stores it.
    void keypadField_typesTheValue_andSaveStoresIt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("typed");
        QTest::newRow("port") << u"SERVER_PORT"_s << QStringList{u"8"_s, u"8"_s, u"9"_s, u"9"_s} << u"8899"_s;
        QTest::newRow("address") << u"SERVER_IP"_s
                                 << QStringList{u"1"_s, u"0"_s, u"."_s, u"0"_s, u"."_s, u"0"_s, u"."_s, u"9"_s}
                                 << u"10.0.0.9"_s;
    }
    void keypadField_typesTheValue_andSaveStoresIt()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        KdsSettingsController *c = openSettings(rig);
        QVERIFY(c);
        stage.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.window()));
        stage.grab();
        QQuickItem *row = shown(stage, u"form_"_s + key);
        QQuickItem *field = descendant(row, u"formNumberField"_s);
        QVERIFY(field);
        QVERIFY(!field->property("keypadOpen").toBool());

        stage.tap(descendant(field, u"keyboardFieldInput"_s));
        QTRY_VERIFY(field->property("keypadOpen").toBool());
        stage.tap(shown(stage, u"key_Clear"_s));
        for (const QString &k : keys)
            stage.tap(shown(stage, u"key_"_s + k));
        QCOMPARE(c->typedText(key), std::optional(typed));
        stage.tap(shown(stage, u"key_Esc"_s));
        QTRY_VERIFY(!field->property("keypadOpen").toBool());
        const auto storedText = [&] { return merrow::jsonTextForm(rig.config->state().getConfigValue(key)); };
        QVERIFY(storedText() != typed); // typing applies nothing

        stage.tap(shown(stage, u"settingsSave"_s));
        rig.settle();
        QCOMPARE(storedText(), typed);
        QCOMPARE(rig.dialogs.noticeText(), rig.texts.current().text(tk::settings_saved));
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The quick settings and the three scope screens follow BG_BLACK as the boards do: their page is black in a
    // kitchen that runs on black, and light otherwise.
    void quickAndScopeScreens_followBgBlack_data()
    {
        QTest::addColumn<QString>("scene");
        for (const QList<kdstest::ShellScene> *scenes : {&kdstest::settingsScenes(), &kdstest::scopeScenes()}) {
            for (const kdstest::ShellScene &scene : *scenes) {
                if (scene.name.startsWith(u"settings_group"_s))
                    continue;
                QTest::newRow(qPrintable(scene.name)) << scene.name;
            }
        }
    }
    void quickAndScopeScreens_followBgBlack()
    {
        QFETCH(QString, scene);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        for (const QList<kdstest::ShellScene> *scenes : {&kdstest::settingsScenes(), &kdstest::scopeScenes()})
            for (const kdstest::ShellScene &s : *scenes)
                if (s.name == scene)
                    s.act(rig, stage);
        const QImage frame = stage.grab();
        // The page's own background, below its last card at the window's left edge.
        const QColor page = frame.pixelColor(2, frame.height() - 3);
        QCOMPARE(rig.config->state().bgBlack, scene.contains(u"_dark"_s));
        if (rig.config->state().bgBlack)
            QCOMPARE(page, rig.theme.black());
        else
            QVERIFY2(page.lightness() > 200, qPrintable(page.name()));

        // A switch that is on shows its track on the card, dark or light: the track's middle, left of the handle,
        // stands apart from the card around the switch.
        int onSwitches = 0;
        QList<QQuickItem *> items{stage.window()->contentItem()};
        for (qsizetype i = 0; i < items.size(); ++i)
            items.append(items.at(i)->childItems());
        for (QQuickItem *item : std::as_const(items)) {
            const QString name = item->objectName();
            const bool isSwitch = name == u"categorySwitch" || name == u"tableSwitch" || name == u"dishSwitch"
                || name.startsWith(u"quickSwitch_");
            if (!isSwitch || !item->isVisible() || !item->property("checked").toBool())
                continue;
            auto *indicator = item->property("indicator").value<QQuickItem *>();
            QVERIFY(indicator);
            const QPointF track = indicator->mapToScene(QPointF(indicator->width() * 0.2, indicator->height() / 2));
            const QPointF beside = item->mapToScene(QPointF(-4, item->height() / 2));
            if (!frame.rect().contains(track.toPoint()) || !frame.rect().contains(beside.toPoint()))
                continue;
            const QColor on = frame.pixelColor(track.toPoint());
            const QColor card = frame.pixelColor(beside.toPoint());
            const int apart =
                qAbs(on.red() - card.red()) + qAbs(on.green() - card.green()) + qAbs(on.blue() - card.blue());
            QVERIFY2(apart > 90, qPrintable(name + u": track "_s + on.name() + u" on card "_s + card.name()));
            ++onSwitches;
        }
        if (scene.startsWith(u"scope_category") || scene.startsWith(u"scope_dish"))
            QVERIFY(onSwitches > 0);
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The quick settings take only the settings their screen shows and only the values their chips offer; what
    // they take is written by the setting's own field, as the settings page writes it, and read back the same way.
    void quickSettings_takeOnlyTheirRowsAndChips_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Json>("stored"); // null: nothing changes
        QTest::newRow("fast: a columns chip") << true << u"QUEUE_COLUMNS_NUM"_s << QVariant(qint64(5)) << Json(5);
        QTest::newRow("fast: a chip's number from QML") << true << u"QUEUE_COLUMNS_NUM"_s << QVariant(3.0) << Json(3);
        QTest::newRow("fast: columns no chip offers")
            << true << u"QUEUE_COLUMNS_NUM"_s << QVariant(qint64(7)) << Json();
        QTest::newRow("fast: a font chip") << true << u"QUEUE_BASE_FZ"_s << QVariant(qint64(36)) << Json(36);
        QTest::newRow("fast: a font no chip offers") << true << u"QUEUE_BASE_FZ"_s << QVariant(qint64(26)) << Json();
        QTest::newRow("fast: a key of the other screen") << true << u"COLUMN_NUM"_s << QVariant(qint64(3)) << Json();
        QTest::newRow("table: a rows chip") << false << u"ROW_NUM"_s << QVariant(qint64(2)) << Json(2);
        QTest::newRow("table: a font chip") << false << u"BASE_FZ"_s << QVariant(qint64(40)) << Json(40);
        QTest::newRow("table: a switch") << false << u"DISH_STATUS_FILTER"_s << QVariant(true) << Json(true);
        QTest::newRow("table: a switch given a number")
            << false << u"DISH_STATUS_FILTER"_s << QVariant(qint64(1)) << Json();
        QTest::newRow("table: a chip given a switch") << false << u"ROW_NUM"_s << QVariant(true) << Json();
        QTest::newRow("table: a key it does not show") << false << u"SERVER_PORT"_s << QVariant(qint64(3)) << Json();
        QTest::newRow("table: the priority by key") << false << u"PRIORITY"_s << QVariant(qint64(2)) << Json();
    }
    void quickSettings_takeOnlyTheirRowsAndChips()
    {
        QFETCH(bool, fast);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(Json, stored);
        kdstest::ShellRig rig;
        QVERIFY(openSettings(rig));
        rig.router->push(fast ? routes::kdsFastSetting : routes::kdsTableSet);
        rig.settle();
        auto *quick = qobject_cast<KdsQuickSettingsController *>(rig.router->current()->controller());
        QVERIFY(quick);
        const KdsConfig before = rig.config->state();
        quick->choose(key, value);
        rig.settle();
        if (stored.is_null()) {
            QVERIFY(rig.config->state() == before);
        } else {
            QCOMPARE(merrow::jsonDump(rig.config->state().getConfigValue(key)), merrow::jsonDump(stored));
            QVERIFY(rig.prefs.getString(QString::fromLatin1(KdsConfigNotifier::configKey))
                        .value_or(QString())
                        .contains(u"\"%1\":%2"_s.arg(key, merrow::jsonDump(stored))));
            // The screen reads the new value back: its chip is the selected one, its switch on.
            QVariantMap shown;
            for (const QVariant &card : quick->cards())
                for (const QVariant &row : card.toMap().value(u"rows"_s).toList())
                    if (row.toMap().value(u"key"_s).toString() == key)
                        shown = row.toMap();
            if (stored.is_boolean()) {
                QVERIFY(shown.value(u"checked"_s).toBool());
            } else {
                QStringList selected;
                for (const QVariant &option : shown.value(u"options"_s).toList())
                    if (option.toMap().value(u"selected"_s).toBool())
                        selected.append(option.toMap().value(u"text"_s).toString());
                QCOMPARE(selected, QStringList{merrow::jsonDump(stored)});
            }
        }
        QVERIFY(rig.uncaught.isEmpty());
    }

    void themeColourOutlivesARestart()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        c->themePicker()->choose(3);
        rig.settle();
        QCOMPARE(c->themePicker()->selectedIndex(), 3);
        SettingsNotifier restarted(std::make_unique<PreferencesSettingsRepository>(rig.prefs));
        QCOMPARE(restarted.state().themeColorId, u"purple"_s);
        rig.prefs.remove(QLatin1String(PreferencesSettingsRepository::themeColorKey));
        SettingsNotifier none(std::make_unique<PreferencesSettingsRepository>(rig.prefs));
        QCOMPARE(none.state().themeColorId, u"orange"_s);
    }
};

KDS_TEST_CLASS(SettingsScreenTest)
#include "settings_screen_test.moc"
