// The operations assistant and remote assistance through the application's own wiring: reached from the
// drawer, filled by the status collection, and the settings screen's diagnostics buttons opening their dialogs.
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "features/ops/ops_assistant_controller.h"
#include "features/ops/remote_assist_controller.h"
#include "features/settings/kds_settings_controller.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

template <typename C> C *openedBy(kdstest::ShellRig &rig, const QString &label)
{
    std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
    const QVariantList entries = drawer->entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).toMap().value(u"label"_s).toString() == label) {
            drawer->activate(i);
            rig.settle();
            return qobject_cast<C *>(rig.router->current()->controller());
        }
    }
    return nullptr;
}

} // namespace

class OpsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theDrawerEntry_opensTheScreen_whichCollectsOnceShown()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsHome);
        rig.settle();
        OpsAssistantController *ops = openedBy<OpsAssistantController>(rig, u"运维助手"_s);
        QVERIFY(ops);
        QCOMPARE(rig.router->current()->location(), routes::kdsOps);
        QTRY_COMPARE(ops->body(), u"content"_s);
        QVERIFY(ops->updatedText().startsWith(u"更新: "_s));
        QCOMPARE(ops->deviceLeft().size(), 6);
        QCOMPARE(ops->deviceRight().size(), 6); // padded to the left column's length
        QCOMPARE(ops->deviceLeft().first().toMap().value(u"label"_s), u"设备型号"_s);
        QCOMPARE(ops->topItems().first().toMap().value(u"value"_s), u"未登录门店()"_s);
        QCOMPARE(ops->resourceCardList().size(), 2);
        QCOMPARE(ops->networkCardList().size(), 4);
        // The back action returns to the screen underneath.
        QVERIFY(rig.router->current()->canGoBack());
        QCOMPARE(rig.router->depth(), 2);
    }

    void theUploadButton_opensTheChoiceDialog()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsOps);
        rig.settle();
        auto *ops = qobject_cast<OpsAssistantController *>(rig.router->current()->controller());
        QVERIFY(ops);
        ops->uploadLogs();
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"上传日志"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"取消"_s, u"上传"_s}));
        auto *choice = qobject_cast<UploadChoiceController *>(rig.dialogs.current()->controller());
        QVERIFY(choice);
        QCOMPARE(choice->days(), 1);
        QVERIFY(choice->includeDb());
        QVERIFY(rig.answer(u"取消"_s));
        QCOMPARE(rig.dialogs.openCount(), 0);
    }

    void theSettingsDiagnosticsButtons_areEnabled_andOpenTheirDialogs()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsSettings);
        rig.settle();
        auto *settings = qobject_cast<KdsSettingsController *>(rig.router->current()->controller());
        QVERIFY(settings);
        const QList<SettingGroup> groups = settings->buildGroups();
        const SettingItem *upload = nullptr;
        const SettingItem *clear = nullptr;
        for (const SettingGroup &g : groups)
            for (const SettingSection &s : g.sections)
                for (const SettingItem &item : s.items) {
                    if (item.kind == SettingRowKind::button && item.text.key == tk::settings_upload_log.index)
                        upload = &item;
                    if (item.kind == SettingRowKind::button && item.text.key == tk::settings_clear_cache.index)
                        clear = &item;
                }
        QVERIFY(upload && upload->onPressed);
        QVERIFY(clear && clear->onPressed);
        upload->onPressed();
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"上传日志"_s);
        QVERIFY(rig.answer(u"取消"_s));
        clear->onPressed();
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"清除缓存"_s);
        QVERIFY(rig.answer(u"取消"_s));
    }

    // After the preferences are cleared, the running holders would write the old settings back with their
    // next change: the only way on is the restart.
    void clearCache_clearsThePreferences_andOffersOnlyTheRestart()
    {
        kdstest::ShellRig rig;
        rig.prefs.setString(u"some_key"_s, u"v"_s);
        QObject context;
        auto done = kdstest::shot(rig.assembly.diagnostics().handleClearCacheWithDialog(QPointer<QObject>(&context)));
        rig.settle();
        QVERIFY(rig.answer(u"确认"_s));
        rig.settle();
        QVERIFY(!rig.prefs.contains(u"some_key"_s));
        QCOMPARE(rig.currentDialogTitle(), u"清除缓存"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), QStringList{u"立即重启"_s});
        QVERIFY(!rig.dialogs.current()->dismissible());
    }

    void remoteAssistance_saysThisPlatformCannotRunIt()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsHome);
        rig.settle();
        RemoteAssistController *assist = openedBy<RemoteAssistController>(rig, u"远程协助"_s);
        QVERIFY(assist);
        QTRY_VERIFY(!assist->checking());
        QCOMPARE(assist->statusText(), u"当前平台暂不支持远程协助"_s);
        QCOMPARE(assist->toolArea(), u"none"_s);
        QCOMPARE(assist->icon(), u"desktop_access_disabled"_s);
    }
};

KDS_TEST_CLASS(OpsScreenTest)
#include "ops_screen_test.moc"
