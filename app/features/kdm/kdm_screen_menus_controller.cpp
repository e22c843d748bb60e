/*
 * Turns the menu chosen in the KDM state into a picture, carousel or video, and turns taps into
 * pausing, buttons, the chooser and the ways out. A state change runs rebuild, which compares the
 * new values with the stored ones so that an unchanged video or carousel carries on undisturbed.
 * Taps end in setFlags, which changes the paused, panel and button flags together and passes a
 * pause on to the video. Choosing and leaving are coroutines that may outlive the controller, so
 * they copy what they need before waiting and check a QPointer before touching members.
 */
#include "features/kdm/kdm_screen_menus_controller.h"

#include "core/log/log.h"
#include "core/utils/media_address.h"
#include "engine/config/kds_config_notifier.h"
#include "features/kdm/kdm_video_playback.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shared/notices/config_save_notice.h"
#include "merrow/platform/window_utils.h"
#include "merrow/utils/clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QString kKdmBoardTag = u"[KDM]"_s;

QString firstMenuAddress(const QStringList &urls)
{
    return urls.isEmpty() ? QString() : urls.first();
}

} // namespace

// m_deps is declared first in the class, so the drawer and both timers can be initialised from it
// after the parameter has been moved from.
KdmScreenMenusController::KdmScreenMenusController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_drawer(m_deps.drawer)
    , m_hideTimer(m_deps.clock.createTimer())
    , m_carouselTimer(m_deps.clock.createTimer())
{
    if (m_drawer)
        m_drawer->setParent(this);
    m_hideTimer->setSingleShot(true);
    // An open chooser keeps the buttons up. Hiding them leaves the pause alone, so a held picture
    // stays held.
    connect(m_hideTimer.get(), &merrow::ClockTimer::timeout, this, [this] {
        if (m_buttonsShown && !m_panelShown)
            setFlags(m_paused, m_panelShown, false);
    });
    // The timer runs on during a pause and its ticks are dropped, so after resuming the next
    // picture comes at the next tick, not at once.
    connect(m_carouselTimer.get(), &merrow::ClockTimer::timeout, this, [this] {
        if (!m_paused)
            Q_EMIT advanceCarousel();
    });
    connect(&m_deps.kdm, &KdmStateNotifier::changed, this, &KdmScreenMenusController::rebuild);
    // The signal reports later changes only; this call fills the view from the state that already
    // exists.
    rebuild();
}

KdmScreenMenusController::~KdmScreenMenusController()
{
    // Deleted here while the members still exist. Left to QObject's child cleanup, the video would
    // go after the timers and m_deps.
    delete m_video.data();
}

// Zero or negative seconds become 1000 ms, 5 becomes 5000 ms and 7200 is cut to 3600000 ms, so the
// timer gets neither a zero nor an endless step.
qint64 KdmScreenMenusController::carouselStepMs(qint64 intervalSeconds)
{
    return std::clamp<qint64>(intervalSeconds, 1, 3600) * 1000;
}

// A carousel with a single picture has a step but no running timer, so it reports -1 as well.
qint64 KdmScreenMenusController::carouselIntervalMs() const
{
    return m_carouselTimer->isActive() ? m_carouselStepMs : -1;
}

// Works out the whole view in locals first, then compares, stores and signals. The comparisons
// must come before the members are overwritten, and the signals after, so that listeners read the
// new values.
void KdmScreenMenusController::rebuild()
{
    const std::optional<KdmMenuItem> item = m_deps.kdm.state().currentItem();
    QString kind = u"empty"_s;
    QString id;
    QUrl image;
    QList<QUrl> carousel;
    QUrl videoUrl;
    qint64 step = -1;
    if (item) {
        id = item->id;
        // VD is a video and MP a carousel; other modes are shown as a single image from the first
        // address.
        if (item->menuMode == u"VD"_s) {
            kind = u"video"_s;
            videoUrl = media::webAddress(firstMenuAddress(item->urls), kKdmBoardTag);
        } else if (item->menuMode == u"MP"_s) {
            kind = u"carousel"_s;
            for (const QString &address : item->urls)
                carousel.append(media::webAddress(address, kKdmBoardTag));
            step = carouselStepMs(item->intervalSeconds);
        } else {
            kind = u"image"_s;
            image = media::webAddress(firstMenuAddress(item->urls), kKdmBoardTag);
        }
    }
    const bool newView = kind != m_viewKind || id != m_viewId;
    // A new step alone, say 5 s to 10 s, restarts the timer without viewChanged, because the
    // pictures on screen stay the same.
    const bool carouselChanged = newView || carousel != m_carouselUrls || step != m_carouselStepMs;
    const bool changed = newView || image != m_imageUrl || carousel != m_carouselUrls;
    m_viewKind = kind;
    m_viewId = id;
    m_imageUrl = image;
    m_carouselUrls = carousel;
    m_carouselStepMs = step;
    // setVideo reads m_viewKind, so the new kind has to be stored before this point.
    if (kind != u"video"_s)
        setVideo({});
    // A new address under the same menu plays the new video, not the old one.
    else if (newView || !m_video || m_video->source() != videoUrl)
        setVideo(videoUrl);
    if (carouselChanged)
        restartCarousel();
    if (changed)
        Q_EMIT viewChanged();
    // Sent without a comparison: a name or the chosen mark may have changed even when the view did
    // not.
    Q_EMIT menusChanged();
}

// Replaces the video, or removes it when the view is of another kind. Going from no video to no
// video sends no signal.
void KdmScreenMenusController::setVideo(QUrl url)
{
    const bool wanted = m_viewKind == u"video"_s;
    if (!wanted && !m_video)
        return;
    // The old player is gone before the new one is made, so two videos do not run side by side.
    // The QPointer clears itself on the delete.
    delete m_video.data();
    m_video = wanted ? new KdmVideoPlayback(std::move(url), m_deps.clock, media::kTransferLimitMs, this) : nullptr;
    Q_EMIT videoChanged();
}

// Stopping first gives the new carousel a full step for its first picture. One picture has nothing
// to advance to, so the timer stays off.
void KdmScreenMenusController::restartCarousel()
{
    m_carouselTimer->stop();
    if (m_viewKind == u"carousel"_s && m_carouselUrls.size() > 1)
        m_carouselTimer->start(m_carouselStepMs);
}

// Builds the chooser's entries afresh on each read, in the order of menuList, so an entry's
// position is the index that chooseMenu expects. A menu without a name is numbered from 1: the one
// at index 0 becomes "套 1".
QVariantList KdmScreenMenusController::menus() const
{
    const KdmState &state = m_deps.kdm.state();
    QVariantList list;
    for (qsizetype i = 0; i < state.menuList.size(); ++i) {
        const KdmMenuItem &menu = state.menuList.at(i);
        const bool video = menu.menuMode == u"VD"_s;
        const bool carousel = menu.menuMode == u"MP"_s;
        list.append(QVariantMap{
            {u"id"_s, menu.id},
            {u"name"_s, menu.menuName.isEmpty() ? u"套 "_s + QString::number(i + 1) : menu.menuName},
            {u"icon"_s,
             video          ? u"videocam"_s
                 : carousel ? u"collections"_s
                            : u"image"_s},
            {u"tag"_s,
             video          ? u"视频"_s
                 : carousel ? u"轮播"_s
                            : u"单图"_s},
            {u"chosen"_s, state.currentId && *state.currentId == menu.id},
        });
    }
    return list;
}

// Stores all three flags before it signals, so a listener does not see a half-made change. The
// video is told only when the pause itself changes, not when buttons or panel do.
void KdmScreenMenusController::setFlags(bool paused, bool panel, bool buttons)
{
    if (paused == m_paused && panel == m_panelShown && buttons == m_buttonsShown)
        return;
    const bool pauseChanged = paused != m_paused;
    m_paused = paused;
    m_panelShown = panel;
    m_buttonsShown = buttons;
    if (pauseChanged && m_video)
        m_video->setPaused(m_paused);
    Q_EMIT flagsChanged();
}

void KdmScreenMenusController::restartHideTimer()
{
    m_hideTimer->stop();
    m_hideTimer->start(kButtonsHideMs);
}

// Pause and buttons toggle separately. The first tap pauses and shows the buttons; if the timer
// then hides them, the next tap resumes and shows them again.
void KdmScreenMenusController::tapMedia()
{
    if (m_panelShown)
        return;
    setFlags(!m_paused, false, !m_buttonsShown);
    // When the tap hid the buttons, a timer still running does no harm: its handler checks
    // m_buttonsShown.
    if (m_buttonsShown)
        restartHideTimer();
}

void KdmScreenMenusController::tapPage()
{
    if (m_panelShown)
        return;
    setFlags(m_paused, false, !m_buttonsShown);
    if (m_buttonsShown)
        restartHideTimer();
}

// Until the video has started, and after it has failed, there is nothing to hold, so the tap
// leaves the pause flag alone.
void KdmScreenMenusController::tapVideo()
{
    if (m_video && m_video->started() && !m_video->failed())
        tapMedia();
    else
        tapPage();
}

void KdmScreenMenusController::openDrawer()
{
    // Without this the buttons could vanish while the drawer is open.
    m_hideTimer->stop();
    if (m_drawer)
        m_drawer->openDrawer();
}

void KdmScreenMenusController::openChooser()
{
    m_hideTimer->stop();
    setFlags(m_paused, true, m_buttonsShown);
}

// Gives the buttons a fresh 5 s, since openChooser stopped the timer.
void KdmScreenMenusController::closeChooser()
{
    setFlags(m_paused, false, m_buttonsShown);
    restartHideTimer();
}

// An index outside the current list is ignored. The entry goes to the coroutine by value, as the
// list may change while the dialog is open.
void KdmScreenMenusController::chooseMenu(int index)
{
    const QList<KdmMenuItem> &list = m_deps.kdm.state().menuList;
    if (index < 0 || index >= list.size())
        return;
    merrow::runDetached(runChoose(list.at(index)), m_deps.tools.errors);
}

merrow::Task<void> KdmScreenMenusController::runChoose(KdmMenuItem menu)
{
    // The references below are taken before the first wait, because afterwards this object may be
    // gone and m_deps with it.
    QPointer<KdmScreenMenusController> self(this);
    KdsConfigNotifier &config = m_deps.config;
    KdmStateNotifier &kdm = m_deps.kdm;
    // The dialogs and the texts outlive the screen: they are safe after the waits.
    DialogService &dialogs = m_deps.tools.dialogs;
    KdsTexts &allTexts = m_deps.tools.texts;
    const KdsLocalizations &texts = allTexts.current();
    const bool confirmed =
        co_await dialogs.confirm(texts.text(tk::switch_number_menu), u"确认切换到「"_s + menu.menuName + u"」？"_s,
                                 texts.text(tk::cancel), texts.text(tk::confirm));
    if (!confirmed)
        co_return;
    const QString id = menu.id;
    // The menu shows either way; a choice that was not stored is shown as such.
    merrow::Task<bool> saving = awaitConfigSave(config.edit([id](KdsConfig &c) { c.kdmCurrentId = id; }), dialogs,
                                                allTexts, tk::config_save_failed);
    co_await std::move(saving);
    // Runs even when the screen has closed, as it needs only the notifier. The lines after the
    // check use members and so need a living controller.
    kdm.selectCurrent(menu.id);
    if (!self)
        co_return;
    m_hideTimer->stop();
    // A newly chosen menu starts unpaused, with chooser and buttons closed.
    setFlags(false, false, false);
}

void KdmScreenMenusController::leave()
{
    if (m_leaving)
        return;
    // Blocks a second password prompt while the first is still waiting for its answer.
    m_leaving = true;
    merrow::runDetached(runLeave(), m_deps.tools.errors);
}

merrow::Task<void> KdmScreenMenusController::runLeave()
{
    QPointer<KdmScreenMenusController> self(this);
    // A copy, so that the gate outlives the controller during the wait. With no gate, passed stays
    // true.
    const std::optional<StaffPasswordGate> gate = m_deps.gate;
    DialogService &dialogs = m_deps.tools.dialogs;
    KdsTexts &texts = m_deps.tools.texts;
    merrow::WindowUtils &window = m_deps.windowUtils;
    bool passed = true;
    if (gate)
        passed = co_await gate->ask();
    // Cleared for a refusal too, so that leaving can be tried again.
    if (self)
        m_leaving = false;
    if (!passed)
        co_return;
    const KdsLocalizations &t = texts.current();
    DialogOptions options;
    options.title = t.text(tk::exit_program);
    options.text = t.text(tk::please_select_action);
    options.buttons = {DialogButton{t.text(tk::return_to_desktop)},
                       DialogButton{t.text(tk::exit_program), DialogButtonStyle::danger}};
    const std::optional<int> answer = co_await dialogs.open(std::move(options));
    // The answer is the position in options.buttons: 0 is the desktop, 1 the exit. With no answer
    // nothing happens, so the button order must match these checks.
    if (answer == 0)
        co_await window.minimizeToDesktop();
    else if (answer == 1)
        co_await window.exitApp();
}

} // namespace kds
