/*
 * Implements the recording and failing behaviour of the system fakes. Calls to start, open, verify
 * or change the window are written to public lists or counters before the failure flags are looked
 * at, so a test can check attempts that were refused as well as those that worked.
 */
#include "fake_system.h"

#include <qcoro/qcorosignal.h>
#include <stdexcept>

namespace kdstest {

merrow::StartResult FakeProcessStarter::startDetached(const QString &program, const QStringList &arguments,
                                                      const QString &workingDir)
{
    directStarts.append({program, arguments, workingDir});
    if (failDirect)
        return {false, QStringLiteral("CreateProcess refused"), 0};
    // The fixed id is not added to the running set; a test that needs the started process to look
    // alive inserts 777 itself.
    return {true, QString(), 777};
}

bool FakeProcessStarter::openWithSystemHandler(const QUrl &url)
{
    opened.append(url);
    return !failOpen;
}

// The working directory is ignored and not recorded.
merrow::StartResult FakeProcessStarter::startElevated(const QString &path, const QString &)
{
    elevated.append(path);
    if (failElevated)
        return {false, QStringLiteral("elevation refused"), 0};
    return {true, QString(), 778};
}

merrow::SignatureCheck FakeSignatureVerifier::verify(const QString &path)
{
    checked.append(path);
    return {trusted, trusted ? QString() : QStringLiteral("untrusted publisher")};
}

std::optional<QByteArray> FakeProtectedStore::protect(const QByteArray &plain)
{
    if (failProtect)
        return std::nullopt;
    // The marker is followed by the bytes in reverse order, each XORed with 0x5a. "AB" becomes
    // "FAKE" plus 0x18 0x1B. Empty input gives the bare marker, which unprotect() turns back into
    // an empty array, not a failure.
    QByteArray out = "FAKE";
    for (qsizetype i = plain.size() - 1; i >= 0; --i)
        out.append(char(plain[i] ^ 0x5a));
    return out;
}

std::optional<QByteArray> FakeProtectedStore::unprotect(const QByteArray &data)
{
    if (failUnprotect || !data.startsWith("FAKE"))
        return std::nullopt;
    QByteArray out;
    // Stops at index 4, just after the four marker bytes; walking backwards undoes the reversal.
    for (qsizetype i = data.size() - 1; i >= 4; --i)
        out.append(char(data[i] ^ 0x5a));
    return out;
}

merrow::Task<merrow::ChannelReply> FakeWindowChannel::invokeMethod(QString method, QVariant argument)
{
    calls.append(method);
    arguments.append(argument);
    if (replies.contains(method))
        co_return replies.value(method);
    // Never answers: wait on a signal nobody emits.
    QObject never;
    co_await qCoro(&never, &QObject::objectNameChanged);
    co_return merrow::ChannelReply::notImplemented();
}

void FakeWindowControl::setFullScreen(bool on)
{
    fullScreenRequests.append(on);
    // Throws before the state changes, so isFullScreen() keeps its old value while the request
    // stays recorded. Leaving full screen is not refused.
    if (on && refuseFullScreen)
        throw std::runtime_error("full screen refused");
    fullScreen = on;
}

void FakeWindowControl::minimize()
{
    ++minimizeCalls;
    // With minimizeWorksOnCall at 3, the first two calls leave the window as it was and the third
    // and later ones minimize it.
    if (minimizeWorksOnCall > 0 && minimizeCalls >= minimizeWorksOnCall)
        minimized = true;
}

void FakeWindowControl::bringBack()
{
    // Cleared before the signal, so that directly connected slots already see the window as not
    // minimized.
    minimized = false;
    Q_EMIT returned();
}

} // namespace kdstest
