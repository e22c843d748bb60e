// The settings screen through the application's own wiring: it opens on the server group, applies switches
// and choices at once, keeps typed text until save, saves only what was typed (refusing what is out of
// bounds), asks before a mode change, and keeps the theme colour across a restart.
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "core/theme/app_settings.h"
#include "features/settings/kds_settings_controller.h"
#include "features/settings/theme_color_picker_controller.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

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

} // namespace

class SettingsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

    void systemModeAsksThenGoesToLogin()
    {
        kdstest::ShellRig rig;
        KdsSettingsController *c = openSettings(rig);
        const KdsLocalizations &t = rig.texts.current();
        c->selectGroup(groupIndex(*c, tk::settings_display_config, t));
        edit(*c, u"SYS_MODEL_TYPE"_s, 0); // the mode already set still asks
        QCOMPARE(rig.currentDialogTitle(), t.text(tk::settings_switch_sys_mode));
        QVERIFY(rig.answer(t.text(tk::cancel)));
        rig.settle();
        QCOMPARE(rig.router->currentLocation(), routes::kdsSettings);
        edit(*c, u"SYS_MODEL_TYPE"_s, 2);
        QVERIFY(rig.answer(t.text(tk::settings_confirm_switch)));
        rig.settle();
        QCOMPARE(rig.config->state().sysModelType, SysModelType::tv);
        QCOMPARE(rig.router->currentLocation(), routes::kdsLogin);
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
