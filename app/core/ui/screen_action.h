#pragma once

#include "core/app_export.h"
#include "core/ui/tap_gate.h"

#include "merrow/core/awaitables.h"
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <utility>

namespace kds {

// One action of a screen that takes its time (a save, a command to the cashier, a print): it runs once at a
// time. Asked again while it runs, it does nothing; its button binds `busy`, shows it and takes no taps
// meanwhile. When it ends, the screen settles (TapGate::hold) before it takes taps again, so that the second
// tap of a double tap meets neither the outcome nor the screen the action led to.
class KDS_APP_EXPORT ScreenAction : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a screen controller")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    ScreenAction(TapGate &taps, merrow::ErrorSink errors, QObject *parent = nullptr);

    bool busy() const { return m_busy; }

    // Starts the task that make() returns, unless the action runs already: false then, and make is not
    // called. A task that fails ends the action too; its error goes to the sink.
    template <typename Make> bool run(Make &&make)
    {
        if (m_busy)
            return false;
        setBusy(true);
        merrow::runDetached(finish(std::forward<Make>(make)()), m_errors);
        return true;
    }

Q_SIGNALS:
    void busyChanged();

private:
    [[nodiscard]] merrow::Task<void> finish(merrow::Task<void> task);
    void setBusy(bool busy);

    QPointer<TapGate> m_taps;
    merrow::ErrorSink m_errors;
    bool m_busy = false;
};

} // namespace kds
