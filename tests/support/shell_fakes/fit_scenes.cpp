/*
 * Builds pictures of screens filled with long or unusual content, mostly in both languages, to
 * show whether the texts fit. The scenes reuse openBoard and showTvBoard where a board is needed
 * and open the other pages through the router. Each sets the language through useLanguage, which
 * changes both the configuration and the rig's texts. The kiosk scenes also share one local
 * picture server, and the error page is laid over the stage instead of being routed to.
 */
#include "core/crash/kds_crash_strings.h"
#include "core/router/route_paths.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "fake_cashier/local_media_server.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/tn/tn_take_number_controller.h"
#include "guest_fakes/tv_scenes.h"
#include "link/kds_ws_service.h"
#include "merrow/crash/crash_ui.h"
#include "shell_fakes/shell_stage.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// The configuration and the rig's texts are set separately and must agree: pages follow the
// configuration, while safeModePage takes its strings directly from the texts.
void useLanguage(ShellRig &rig, const QString &langset)
{
    kds::KdsConfig config = rig.config->state();
    config.langset = langset;
    rig.config->setState(config);
    rig.texts.setLangset(langset);
}

// Every open line of the board with a taste, a remark and an add-on line, the longest a till sends.
void dishesWithExtras(ShellRig &rig, kds::DisplayItemMode view, const QString &langset)
{
    useLanguage(rig, langset);
    openBoard(rig, view, 6, 0, false, false);
    // The changed copies are collected first and handed over in one update, so the list is not
    // altered while the loop walks through it.
    QList<kds::SalesDetail> lines;
    for (const kds::KdsLine &line : rig.state.state().salesDetailList) {
        kds::SalesDetail copy = *line;
        copy.itemAttr = u"辣度:微辣,甜度:少糖"_s;
        copy.remark = u"不要香菜，葱花另放"_s;
        copy.tmpAddText = u"加芝士、加蛋"_s;
        lines.append(copy);
    }
    rig.container.orderLoads().updateLocalSalesDetail(lines);
    // openBoard has already worked out the shown data once, without the extras, so it must be done
    // again for them to appear.
    rig.container.orderDisplay().getShowData();
    rig.settle();
}

void kioskAfterTake(ShellRig &rig, const QString &langset)
{
    rig.setMode(kds::SysModelType::tn, u"TN"_s);
    useLanguage(rig, langset);
    // Copied after the mode and language are set, so writing it back below keeps both.
    kds::KdsConfig config = rig.config->state();
    // The restaurant's two pictures above the form, from a host that lives as long as the process.
    static LocalMediaServer media;
    // A port of 0 means the server is not listening yet. The first kiosk scene in a process starts
    // it and later ones reuse it, so its addresses stay the same.
    if (media.port() == 0) {
        media.serveDemoSet();
        media.listen();
    }
    // The setting takes several pictures as one text, with a comma between the addresses. The
    // server must be listening by now, since the addresses point to it.
    config.tvAdImagList = media.url(u"/advert1.png"_s) + u',' + media.url(u"/advert2.png"_s);
    rig.config->setState(config);
    rig.setAuthenticated(true);
    rig.router->go(kds::routes::kdsTakeNumber);
    rig.settle();
    auto *kiosk = qobject_cast<kds::TnTakeNumberController *>(rig.router->current()->controller());
    if (!kiosk)
        return;
    kiosk->setPersons(u"4"_s);
    kiosk->setPhone(u"13800138000"_s);
    // No cashier answers here: the take ends with the link's failure, shown where a success would be.
    kiosk->takeNumber();
    // Moves the rig's clock one second past the link's overall limit, so the request runs out at
    // once and the scene does not have to wait for it.
    rig.clock.advance(kds::KdsWsService::kOverallLimitMs + 1000);
    rig.settle();
}

// Loads no orders; the picture shows the board as it stands after signing in.
void pickupBoard(ShellRig &rig, const QString &langset)
{
    rig.setMode(kds::SysModelType::kqd, u"KQD"_s);
    useLanguage(rig, langset);
    rig.setAuthenticated(true);
    rig.router->go(kds::routes::kdsFastFoods);
    rig.settle();
}

// The start-up error page after repeated crashes, with a stack of the usual length.
void safeModePage(ShellRig &rig, ShellStage &stage, const QString &langset)
{
    useLanguage(rig, langset);
    rig.router->go(kds::routes::kdsSelectModel);
    rig.settle();
    QStringList stack;
    for (int i = 0; i < 40; ++i)
        stack.append(u"#%1 0x00007f3a1c2b%2 in kds::AppBootstrap::bootstrap() app_bootstrap.cpp:%3"_s.arg(i)
                         .arg(4000 + i, 4, 16, QChar(u'0'))
                         .arg(120 + i));
    // Created without a parent, so it has to be given an owner or deleted below. Both callbacks
    // are empty, so invoking them does nothing.
    auto *controller = new merrow::StartupErrorController(
        kds::kdsCrashStringsOf(&rig.texts.current()), true, u"启动阶段异常 (zoneUncaught)"_s,
        u"SQLITE_NOTADB: file is not a database (databases/pos_base.db)"_s, stack.join(u'\n'), [] {}, [] {});
    QQuickItem *page = stage.overlay("import \"qrc:/merrow/crash\"\nStartupErrorPage {}\n",
                                     {{u"controller"_s, QVariant::fromValue<QObject *>(controller)}});
    // Once the page exists it owns the controller, and the two are destroyed together. If the
    // overlay could not be made, nothing else would free the controller, so it is deleted here.
    if (page)
        controller->setParent(page);
    else
        delete controller;
}

} // namespace

// The list is made on the first call and then reused. Only the model selection has no Chinese
// picture here.
const QList<ShellScene> &fitScenes()
{
    using V = kds::DisplayItemMode;
    static const QList<ShellScene> scenes = {
        {u"fit_dish_extras_zh"_s, [](ShellRig &rig, ShellStage &) { dishesWithExtras(rig, V::byDish, QString()); }},
        {u"fit_dish_extras_en"_s, [](ShellRig &rig, ShellStage &) { dishesWithExtras(rig, V::byDish, u"en-GB"_s); }},
        {u"fit_order_rows_zh"_s, [](ShellRig &rig, ShellStage &) { dishesWithExtras(rig, V::byOrder, QString()); }},
        {u"fit_order_rows_en"_s, [](ShellRig &rig, ShellStage &) { dishesWithExtras(rig, V::byOrder, u"en-GB"_s); }},
        {u"fit_select_model_en"_s,
         [](ShellRig &rig, ShellStage &) {
             useLanguage(rig, u"en-GB"_s);
             rig.router->go(kds::routes::kdsSelectModel);
         }},
        {u"fit_kiosk_after_take_zh"_s, [](ShellRig &rig, ShellStage &) { kioskAfterTake(rig, QString()); }},
        {u"fit_kiosk_after_take_en"_s, [](ShellRig &rig, ShellStage &) { kioskAfterTake(rig, u"en-GB"_s); }},
        {u"fit_pickup_board_zh"_s, [](ShellRig &rig, ShellStage &) { pickupBoard(rig, QString()); }},
        {u"fit_pickup_board_en"_s, [](ShellRig &rig, ShellStage &) { pickupBoard(rig, u"en-GB"_s); }},
        {u"fit_tv_three_queues_zh"_s, [](ShellRig &rig, ShellStage &) { showTvBoard(rig, 3); }},
        {u"fit_tv_three_queues_en"_s,
         [](ShellRig &rig, ShellStage &) {
             // Here the board is opened first and the language changed while it is showing, so the
             // rig must settle again for the new texts to be laid out.
             showTvBoard(rig, 3);
             useLanguage(rig, u"en-GB"_s);
             rig.settle();
         }},
        {u"fit_safe_mode_zh"_s, [](ShellRig &rig, ShellStage &stage) { safeModePage(rig, stage, QString()); }},
        {u"fit_safe_mode_en"_s, [](ShellRig &rig, ShellStage &stage) { safeModePage(rig, stage, u"en-GB"_s); }},
    };
    return scenes;
}

} // namespace kdstest
