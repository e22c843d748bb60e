#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <type_traits>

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

// The address of a QML file of the application's module ("features/shell/KdsHomePage.qml").
KDS_APP_EXPORT QUrl qmlModuleSource(const QString &qmlFile);

// The wiring every view-model controller repeats: signal is emitted again whenever a source changes. A
// source is the texts (a new locale) or a holder with a changed() signal.
template<typename Receiver, typename... Sources>
void followChanges(Receiver *receiver, void (Receiver::*signal)(), Sources &...sources)
{
    const auto follow = [&](auto &source) {
        using Source = std::remove_cvref_t<decltype(source)>;
        if constexpr (std::is_same_v<Source, KdsTexts>)
            QObject::connect(&source, &KdsTexts::localeChanged, receiver, signal);
        else
            QObject::connect(&source, &Source::changed, receiver, signal);
    };
    (follow(sources), ...);
}

} // namespace kds
