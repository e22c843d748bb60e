#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/boards/kdm_state_notifier.h"
#include "features/kdm/kdm_video_playback.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shared/guest_gate/staff_password_gate.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <memory>

namespace merrow {
class Clock;
class ClockTimer;
class WindowUtils;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;

// The digital menu board: the chosen menu as one picture, a carousel or a looping video; taps bring up
// the drawer, menu chooser and leave buttons, which hide 5 s after the last tap. Leaving the program asks
// for the staff password first.
class KDS_APP_EXPORT KdmScreenMenusController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    // "empty", "image", "carousel" or "video".
    Q_PROPERTY(QString viewKind READ viewKind NOTIFY viewChanged)
    // Changes when another menu (or another kind of view) comes on screen: the view is made anew.
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY viewChanged)
    // The picture of the single-image view; empty when there is none or it may not be loaded.
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY viewChanged)
    // The carousel's pictures by position; an address that may not be loaded is an empty URL.
    Q_PROPERTY(QList<QUrl> carouselUrls READ carouselUrls NOTIFY viewChanged)
    Q_PROPERTY(kds::KdmVideoPlayback *video READ video NOTIFY videoChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY flagsChanged)
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY flagsChanged)
    Q_PROPERTY(bool buttonsShown READ buttonsShown NOTIFY flagsChanged)
    // [{id, name, icon, tag, chosen}] of the chooser, in the cashier's order.
    Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)

public:
    static constexpr qint64 kButtonsHideMs = 5'000;

    struct Deps
    {
        ScreenTools tools;
        KdmStateNotifier &kdm;
        KdsConfigNotifier &config;
        merrow::Clock &clock;
        merrow::WindowUtils &windowUtils;
        std::optional<StaffPasswordGate> gate; // none: leaving needs no password
        AppDrawerController *drawer = nullptr; // owned by the controller from here on
    };

    explicit KdmScreenMenusController(Deps deps, QObject *parent = nullptr);
    ~KdmScreenMenusController() override;

    QString viewKind() const { return m_viewKind; }
    QString viewKey() const { return m_viewKind + u':' + m_viewId; }
    QUrl imageUrl() const { return m_imageUrl; }
    QList<QUrl> carouselUrls() const { return m_carouselUrls; }
    KdmVideoPlayback *video() const { return m_video; }
    bool paused() const { return m_paused; }
    bool panelShown() const { return m_panelShown; }
    bool buttonsShown() const { return m_buttonsShown; }
    QVariantList menus() const;
    AppDrawerController *drawer() const { return m_drawer; }
    // The carousel's step in milliseconds while it runs, -1 when it has no advance timer.
    qint64 carouselIntervalMs() const;

    // The step of a carousel for its intervalSeconds: clamp(seconds, 1, 3600) s.
    static qint64 carouselStepMs(qint64 intervalSeconds);

    // A tap on the picture or video: holds or resumes it and shows or hides the buttons.
    Q_INVOKABLE void tapMedia();
    // A tap elsewhere (empty view, spinner, failed video): shows or hides the buttons.
    Q_INVOKABLE void tapPage();
    // A tap on the video view: on the picture once it plays, else on the page (spinner, failed video).
    Q_INVOKABLE void tapVideo();
    Q_INVOKABLE void openDrawer();
    Q_INVOKABLE void openChooser();
    // The dimmed area or the chooser's cancel.
    Q_INVOKABLE void closeChooser();
    // A tap on the chooser's entry at index: asks, then shows that menu.
    Q_INVOKABLE void chooseMenu(int index);
    // The leave button: the staff password, then back to the desktop or out of the program.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void viewChanged();
    void videoChanged();
    void flagsChanged();
    void menusChanged();
    // The carousel moves to its next picture.
    void advanceCarousel();

private:
    void rebuild();
    void setVideo(QUrl url);
    void restartCarousel();
    void restartHideTimer();
    void setFlags(bool paused, bool panel, bool buttons);
    [[nodiscard]] merrow::Task<void> runChoose(KdmMenuItem menu);
    [[nodiscard]] merrow::Task<void> runLeave();

    Deps m_deps;
    AppDrawerController *m_drawer = nullptr;
    std::unique_ptr<merrow::ClockTimer> m_hideTimer;
    std::unique_ptr<merrow::ClockTimer> m_carouselTimer;
    QString m_viewKind = QStringLiteral("empty");
    QString m_viewId;
    QUrl m_imageUrl;
    QList<QUrl> m_carouselUrls;
    qint64 m_carouselStepMs = -1;
    QPointer<KdmVideoPlayback> m_video;
    bool m_paused = false;
    bool m_panelShown = false;
    bool m_buttonsShown = false;
    bool m_leaving = false;
};

} // namespace kds
