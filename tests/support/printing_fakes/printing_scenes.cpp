/*
 * Builds the named pictures of the print-job list, the template list and the template editor. Each
 * scene pairs a name with a function that drives a ShellRig. It switches the language first where
 * English is wanted, puts its jobs in the store where the picture needs them, opens the page
 * through the router, and then calls the page's controller to reach the state to show. The helpers
 * hand that controller back, or null when the page did not open, so a scene that acts on it tests
 * it first.
 */
#include "printing_fakes/printing_scenes.h"

#include "engine/printing/print_job_provider.h"
#include "features/printjobs/print_job_list_controller.h"
#include "features/templates/template_list_controller.h"
#include "shell_fakes/shell_rig.h"

#include <QBuffer>
#include <QImage>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// Changes a copy of the whole configuration and writes it back, so the other settings keep their
// values. Scenes call it before opening a page, so that the page is built in English.
void sceneEnglish(ShellRig &rig)
{
    kds::KdsConfig c = rig.config->state();
    c.langset = u"en-GB"_s;
    rig.config->setState(c);
}

// Goes to the home page and pushes the route on top, so the page has home beneath it as in normal
// use. The result is null when there is no current page, or when its controller is not a C.
template <typename C> C *openPage(ShellRig &rig, const QString &route)
{
    rig.setAuthenticated(true);
    rig.router->go(u"/kds/home"_s);
    rig.router->push(route);
    return rig.router->current() ? qobject_cast<C *>(rig.router->current()->controller()) : nullptr;
}

// A job's time is counted back from the container's clock, so minutesAgo = 5 gives a time 300
// seconds before now and the job keeps the same age in each run. The id also ends the sales
// number.
kds::PrintJob sceneJob(const QString &id, kds::PrintJobStatus status, int minutesAgo, ShellRig &rig)
{
    kds::PrintJob j;
    j.id = id;
    j.docType = status == kds::PrintJobStatus::failed ? u"制作单"_s : u"出品单"_s;
    j.status = status;
    j.time = rig.container.clock().now().addSecs(-60 * minutesAgo);
    j.salesNo = u"20260815-0"_s + id;
    j.channel = u"MT"_s;
    j.printerName = u"厨房1号"_s;
    j.linkType = u"network"_s;
    j.ip = u"192.168.1.88"_s;
    j.port = 9100;
    j.detailLines = {uR"({"type":"text","content":"出品单","align":"center","bold":true,"size":2})"_s,
                     uR"({"type":"text","content":"红烧肉        x1 份","align":"left","bold":false,"size":0})"_s,
                     uR"({"type":"img","data":"x"})"_s};
    if (status == kds::PrintJobStatus::failed)
        j.error = u"打印机状态异常：缺纸"_s;
    // Only job 2 counts as reprinted; the other ids get 0.
    j.reprintCount = id == u"2"_s ? 1 : 0;
    return j;
}

// Opens the database and stores the jobs before the page opens, so the page finds them there. The
// four jobs cover failed, success and printing, from 1 to 9 minutes old.
kds::PrintJobListController *jobList(ShellRig &rig)
{
    rig.openDatabase();
    rig.container.printJobs().setAll({sceneJob(u"1"_s, kds::PrintJobStatus::failed, 1, rig),
                                      sceneJob(u"2"_s, kds::PrintJobStatus::success, 5, rig),
                                      sceneJob(u"3"_s, kds::PrintJobStatus::printing, 6, rig),
                                      sceneJob(u"4"_s, kds::PrintJobStatus::success, 9, rig)});
    auto *page = openPage<kds::PrintJobListController>(rig, u"/kds/print-job-list"_s);
    // Job 1 is the failed one, so the toggled details belong to the job that carries an error
    // text.
    if (page)
        page->toggleDetails(u"1"_s);
    return page;
}

// Reaches the editor by way of the template list and its first card, and returns null if the list
// page did not open. The selected tab must hold at least one card, because first() may not be
// called on an empty list.
kds::TemplateEditorController *editor(ShellRig &rig, bool withPicture)
{
    auto *list = openPage<kds::TemplateListController>(rig, u"/kds/print-template"_s);
    if (!list)
        return nullptr;
    list->selectTab(2);
    list->openTemplate(list->cards().first().toMap().value(u"id"_s).toString());
    kds::TemplateEditorController *e = list->editor();
    if (e && withPicture) {
        QImage logo(320, 112, QImage::Format_RGB32);
        logo.fill(Qt::white);
        // Draws black and white blocks inside a white margin, using integer division. At y = 30, x
        // = 20 gives 1 + 1 = 2, which is even and black, while x = 40 gives 2 + 1 = 3 and stays
        // white. From y = 50 the second term becomes 2 and the colours swap.
        for (int x = 20; x < 300; ++x)
            for (int y = 30; y < 80; ++y)
                if ((x / 20 + y / 25) % 2 == 0)
                    logo.setPixel(x, y, qRgb(0, 0, 0));
        // The picture is encoded as PNG in memory, so the scene needs no image file. The byte
        // array is declared before the buffer that writes into it and so outlives it.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        e->addAreaChip(1);
        e->applyImage(png);
    } else if (e) {
        e->tapPreview(10, -1);
    }
    return e;
}

} // namespace

// The list is built on the first call and lives until the process ends, so the reference stays
// valid. Building it opens no page; a scene's work starts when its function is called with a rig.
const QList<ShellScene> &printingScenes()
{
    static const QList<ShellScene> scenes = {
        {u"print_jobs"_s, [](ShellRig &rig, ShellStage &) { jobList(rig); }},
        {u"print_jobs_en"_s,
         [](ShellRig &rig, ShellStage &) {
             sceneEnglish(rig);
             jobList(rig);
         }},
        {u"print_jobs_empty"_s,
         [](ShellRig &rig, ShellStage &) {
             // Opens the database but stores no jobs, which is why this scene bypasses jobList.
             rig.openDatabase();
             openPage<kds::PrintJobListController>(rig, u"/kds/print-job-list"_s);
         }},
        {u"print_jobs_retention"_s,
         [](ShellRig &rig, ShellStage &) {
             if (auto *page = jobList(rig))
                 page->openRetention();
         }},
        {u"print_jobs_retention_en"_s,
         [](ShellRig &rig, ShellStage &) {
             sceneEnglish(rig);
             if (auto *page = jobList(rig))
                 page->openRetention();
         }},
        {u"print_jobs_clear"_s,
         [](ShellRig &rig, ShellStage &) {
             if (auto *page = jobList(rig))
                 page->confirmClear();
         }},
        {u"templates"_s,
         [](ShellRig &rig, ShellStage &) { openPage<kds::TemplateListController>(rig, u"/kds/print-template"_s); }},
        {u"templates_kitchen_en"_s,
         [](ShellRig &rig, ShellStage &) {
             sceneEnglish(rig);
             if (auto *list = openPage<kds::TemplateListController>(rig, u"/kds/print-template"_s))
                 list->selectTab(1);
         }},
        {u"templates_rename"_s,
         [](ShellRig &rig, ShellStage &) {
             if (auto *list = openPage<kds::TemplateListController>(rig, u"/kds/print-template"_s))
                 list->renameTemplate(list->cards().first().toMap().value(u"id"_s).toString());
         }},
        {u"template_editor_line"_s, [](ShellRig &rig, ShellStage &) { editor(rig, false); }},
        {u"template_editor_line_en"_s,
         [](ShellRig &rig, ShellStage &) {
             sceneEnglish(rig);
             editor(rig, false);
         }},
        {u"template_editor_picture"_s, [](ShellRig &rig, ShellStage &) { editor(rig, true); }},
        {u"template_editor_preview"_s,
         [](ShellRig &rig, ShellStage &) {
             if (auto *e = editor(rig, true))
                 e->previewPrint();
         }},
    };
    return scenes;
}

} // namespace kdstest
