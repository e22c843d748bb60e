#pragma once

#include "composition/screen_context.h"
#include "core/l10n/kds_texts.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/orders/engine_rig.h"
#include "fake_cashier/local_media_server.h"
#include "merrow/core/exception_text.h"
#include "shell_fakes/shell_stage.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QTest>

namespace kdstest {

// The engine over the link to the fake restaurant (EngineRig) plus what a guest screen's controller is
// handed: router, dialogs and Chinese texts on the same manual clock; the restaurant's pictures and video
// on a loopback host.
struct GuestRig : EngineRig
{
    kds::KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    kds::DialogService dialogs{clock};
    kds::Router router{clock, [] { return true; }};
    QStringList screenErrors;
    LocalMediaServer media;

    GuestRig()
    {
        media.serveDemoSet();
        mediaListening = media.listen();
        restaurant.guest.setMediaServer(&media);
    }

    bool mediaListening = false;

    kds::ScreenTools tools()
    {
        return {router, dialogs, texts,
                [this](std::exception_ptr e) { screenErrors.append(merrow::exceptionText(e)); }};
    }

    // Waits (real time) until the cashier has recorded everything the display sent.
    void syncCashier() { QVERIFY(cashier.sync()); }
};

// A guest screen as the application shows it after a login: the shell over fakes in a device mode, with
// the restaurant's demo pictures and video on a loopback host.
struct GuestScreenRig
{
    ShellRig rig;
    LocalMediaServer media;
    FakeRestaurantGuest guest;
    bool mediaListening = false;

    GuestScreenRig(kds::SysModelType mode, const QString &key)
    {
        media.serveDemoSet();
        mediaListening = media.listen();
        guest.setMediaServer(&media);
        rig.setMode(mode, key);
    }
};

// The window sizes of the screenshots: the usual TV and desktop screens, and a portrait one.
inline void addScreenSizes()
{
    QTest::addColumn<QSize>("size");
    for (const QSize &size : {QSize(1920, 1080), QSize(1280, 720), QSize(1080, 1920)})
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))) << size;
}

// The first item of the stage with this object name.
inline QQuickItem *stageItem(ShellStage &stage, const QString &name)
{
    const QList<QObject *> found = stage.find(name);
    return found.isEmpty() ? nullptr : qobject_cast<QQuickItem *>(found.first());
}

// The colour in the middle of an item as the window shows it.
inline QColor colourAt(ShellStage &stage, QQuickItem *item)
{
    const QImage frame = stage.grab();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const qreal dpr = frame.devicePixelRatio();
    return frame.pixelColor(int(centre.x() * dpr), int(centre.y() * dpr));
}

// Colours within a small distance (JPEG and scaling blur them a little).
inline bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Writes a screenshot under the build folder for review.
inline void saveShot(ShellStage &stage, const QString &name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    stage.grab().save(QStringLiteral("screenshots/%1.png").arg(name));
}

} // namespace kdstest
