#pragma once

#include <QGuiApplication>

namespace merrow {

// The application object whose event delivery reports an exception that escapes an event handler to
// the crash handler (as platformAsync) and then treats the event as handled, so the program goes on.
class CrashGuardedGuiApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    bool notify(QObject *receiver, QEvent *event) override;

    // The guard itself: deliver(), or the report when it throws.
    static bool deliverGuarded(const std::function<bool()> &deliver);
};

} // namespace merrow
