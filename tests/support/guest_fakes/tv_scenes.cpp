/*
 * Builds named scenes of the queue-calling board and its settings page from fixed data. Each scene
 * is a function run on a rig: it edits the TV settings if it needs to, calls showTvBoard() to log
 * in, fill the queue state and open the board, and then adds its own step, such as a call or a
 * pushed settings page. Settings are changed first, so that the board opens with them. Ticket
 * times and the rig's wall clock share one fixed noon.
 */
#include "guest_fakes/tv_scenes.h"

#include "core/router/route_paths.h"
#include "features/tv/tv_call_settings_controller.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// Times count back from the noon that showTvBoard() sets on the rig's clock, so a ticket's age is
// the same in every run: minutesAgo 14 gives 11:46:00.
kds::QueueDetail ticket(const QString &queueId, const QString &no, int persons, int minutesAgo)
{
    kds::QueueDetail t;
    t.queueId = queueId;
    t.queueNo = no;
    t.personNum = QString::number(persons);
    t.createdTime =
        QDateTime(QDate(2026, 12, 15), QTime(12, 0)).addSecs(-60 * minutesAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return t;
}

// Edits a copy of the whole settings and stores it back, so fields the callback leaves alone keep
// their values. The result of update() is dropped.
void editTv(ShellRig &rig, const std::function<void(kds::TvCallSettings &)> &edit)
{
    kds::TvCallSettings s = rig.container.tvCallSettings().state();
    edit(s);
    (void)rig.container.tvCallSettings().update(s);
}

void popupScene(ShellRig &rig, kds::TvCallPopupLayout layout)
{
    editTv(rig, [layout](kds::TvCallSettings &s) { s.popupLayout = layout; });
    showTvBoard(rig);
    // The call comes after the board is open. A018 is not among the numbers showTvBoard() lists as
    // called.
    rig.container.kqdState().notifyCall(
        kds::QueueCall::fromMap(Json{{"queueNo", "A018"}, {"queueName", "小桌(1-2人)"}, {"personNum", "2"}}));
    rig.settle();
}

} // namespace

void showTvBoard(ShellRig &rig, int queueCount)
{
    rig.clock.setWallTime(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    rig.setMode(kds::SysModelType::tv, u"TV"_s);
    rig.setAuthenticated(true);
    static const QString names[] = {u"小桌(1-2人)"_s, u"中桌(3-4人)"_s, u"大桌(5人以上)"_s, u"包间"_s,
                                    u"外带"_s,        u"露台"_s,        u"吧台"_s};
    kds::Pages<kds::QueueOrder> pages;
    for (int q = 0; q < queueCount; ++q) {
        kds::QueueOrder queue;
        queue.id = u"Q%1"_s.arg(q);
        // Names start over at the eighth queue, while the id and the ticket letter go on: q = 7
        // gives Q7, letter H and the first name again.
        queue.queueName = names[q % 7];
        const QChar prefix = QChar(u'A' + q);
        // Queue 0 gets A020, A021 and A022, for 1, 2 and 3 persons, created 14, 11 and 8 minutes
        // ago. A queue has at most five tickets, so the smallest age is 14 - 12 = 2 minutes and no
        // ticket lies after noon.
        for (int n = 0; n < 3 + q % 3; ++n)
            queue.queueDetailList.append(
                ticket(*queue.id, u"%1%2"_s.arg(prefix).arg(20 + n, 3, 10, QChar(u'0')), 1 + (n + q) % 6, 14 - 3 * n));
        // A page takes six queues: seven queues make pages of six and one, and a count of 0 leaves
        // the list of pages empty.
        if (pages.isEmpty() || pages.last().size() == 6)
            pages.append(QList<kds::QueueOrder>());
        pages.last().append(queue);
    }
    rig.container.kqdState().updateShowQueueOrderList(pages);
    rig.container.kqdState().updateCallNumberList(
        {{u"A019"_s, u"2"_s}, {u"B018"_s, u"4"_s}, {u"A017"_s, QString()}, {u"C016"_s, u"6"_s}});
    rig.router->go(kds::routes::kdsCallNumber);
    rig.settle();
}

const QList<ShellScene> &tvScenes()
{
    static const QList<ShellScene> scenes = {
        {u"tv_board"_s, [](ShellRig &rig, ShellStage &) { showTvBoard(rig); }},
        {u"tv_board_empty"_s,
         [](ShellRig &rig, ShellStage &) {
             showTvBoard(rig, 0);
             // showTvBoard() fills the called numbers even without queues, so they are emptied
             // afterwards.
             rig.container.kqdState().updateCallNumberList({});
             rig.settle();
         }},
        {u"tv_board_vertical_fit"_s,
         [](ShellRig &rig, ShellStage &) {
             editTv(rig, [](kds::TvCallSettings &s) {
                 s.layout = kds::TvCallLayout::vertical;
                 s.queueOverflowMode = kds::TvQueueOverflowMode::fitScreen;
             });
             showTvBoard(rig, 4);
         }},
        {u"tv_board_queues_in_a_column"_s,
         [](ShellRig &rig, ShellStage &) {
             editTv(rig, [](kds::TvCallSettings &s) { s.queueAreaLayout = kds::TvQueueAreaLayout::vertical; });
             showTvBoard(rig, 3);
         }},
        {u"tv_popup_center_column"_s,
         [](ShellRig &rig, ShellStage &) { popupScene(rig, kds::TvCallPopupLayout::centerColumn); }},
        {u"tv_popup_center_row"_s,
         [](ShellRig &rig, ShellStage &) { popupScene(rig, kds::TvCallPopupLayout::centerRow); }},
        {u"tv_popup_top_banner"_s,
         [](ShellRig &rig, ShellStage &) { popupScene(rig, kds::TvCallPopupLayout::topBanner); }},
        {u"tv_popup_full_screen"_s,
         [](ShellRig &rig, ShellStage &) { popupScene(rig, kds::TvCallPopupLayout::fullScreen); }},
        {u"tv_settings"_s,
         [](ShellRig &rig, ShellStage &) {
             showTvBoard(rig);
             rig.router->push(kds::routes::kdsCallSettings);
             rig.clock.advance(200);
         }},
        {u"tv_settings_blink"_s,
         [](ShellRig &rig, ShellStage &) {
             editTv(rig, [](kds::TvCallSettings &s) {
                 s.popupEffect = kds::TvCallPopupEffect::blinkThenDisappear;
                 s.showCalledList = false;
             });
             showTvBoard(rig);
             rig.router->push(kds::routes::kdsCallSettings);
             rig.clock.advance(200);
         }},
        // The call popup's lower rows: colours, speech engine and call template.
        {u"tv_settings_bottom"_s,
         [](ShellRig &rig, ShellStage &stage) {
             showTvBoard(rig);
             rig.router->push(kds::routes::kdsCallSettings);
             rig.clock.advance(200);
             stage.grab();
             for (QObject *scroll : stage.find(u"tvSettingsScroll"_s)) {
                 // The scroll's last position: content of 1500 in a height of 1000 gives 500.
                 // Content shorter than the view gives a negative number, which qMax turns into 0.
                 const qreal end = scroll->property("contentHeight").toReal() - scroll->property("height").toReal();
                 scroll->setProperty("contentY", qMax<qreal>(0, end));
             }
         }},
        {u"tv_settings_colour_picker"_s,
         [](ShellRig &rig, ShellStage &) {
             showTvBoard(rig);
             rig.router->push(kds::routes::kdsCallSettings);
             rig.clock.advance(200);
             // With another page's controller the cast gives null and the picker step is left out.
             auto *page = qobject_cast<kds::TvCallSettingsController *>(rig.router->current()->controller());
             if (page)
                 page->pickColor(u"popupNumberColor"_s);
             rig.settle();
         }},
    };
    return scenes;
}

} // namespace kdstest
