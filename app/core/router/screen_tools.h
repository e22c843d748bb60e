#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/screen_action.h"
#include "core/ui/signal_if_changed.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <utility>

namespace kds {

class DialogService;

// What nearly every screen controller uses: where the display goes, the dialogs, the texts, and where the
// errors of work it starts without waiting for it go. Controllers take this plus the holders and services
// they use, never the whole container.
struct ScreenTools
{
    Router &router;
    DialogService &dialogs;
    KdsTexts &texts;
    merrow::ErrorSink errors;
};

// An action of a screen (a save, a command to the cashier, a print): run once at a time, its button busy
// meanwhile, and the screen settled before the next tap once it has ended. Owned by parent (the controller).
inline ScreenAction *newScreenAction(const ScreenTools &tools, QObject *parent)
{
    return new ScreenAction(tools.router.taps(), tools.errors, parent);
}

// The address of a QML file of the application's module ("features/shell/KdsHomePage.qml").
KDS_APP_EXPORT QUrl qmlModuleSource(const QString &qmlFile);

// How a source tells its publishes: a holder's changed() signal (whatever it carries), or the texts' new
// locale. A layer above adds an overload for a source of its own (the display state's slices,
// engine/state/kds_state_notifier.h), found by argument-dependent lookup.
template <typename Source, typename Fn> QMetaObject::Connection connectSource(Source &source, QObject *context, Fn fn)
{
    return QObject::connect(&source, &Source::changed, context, [fn] { fn(); });
}
template <typename Fn> QMetaObject::Connection connectSource(KdsTexts &texts, QObject *context, Fn fn)
{
    return QObject::connect(&texts, &KdsTexts::localeChanged, context, fn);
}

// The one way a screen subscribes: react is called once per publish of any source, whatever part of it
// changed; the connections end with the receiver.
template <typename React, typename... Sources> void onPublish(QObject *receiver, React react, Sources &&...sources)
{
    (connectSource(sources, receiver, react), ...);
}

// A view model's notify signal follows its sources: once per publish, and only when a value that the signal
// notifies differs from what was last told (signalIfChanged; shown keeps what was told, taken now, so call
// it once the receiver can answer its properties: at the end of its constructor).
template <typename Receiver, typename... Sources>
void followChanges(Receiver *receiver, void (Receiver::*signal)(), QVariantList &shown, Sources &&...sources)
{
    shown = notifiedValues(receiver, signal);
    onPublish(
        receiver, [receiver, signal, &shown] { signalIfChanged(receiver, signal, shown); },
        std::forward<Sources>(sources)...);
}

} // namespace kds
