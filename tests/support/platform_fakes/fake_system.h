#pragma once

#include "await.h"
#include "manual_clock.h"
#include "merrow/platform/protected_store.h"
#include "merrow/platform/system_services.h"
#include "merrow/platform/window_channel.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <stdexcept>

namespace kdstest {

// Records what would have been started; each way can be made to fail.
class FakeProcessStarter final : public merrow::ProcessStarter
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    bool failDirect = false;
    bool failOpen = false;
    bool failElevated = false;
    qint64 pid = 4242;
    QString appPath = QStringLiteral("/opt/brolt/vazzik_brolt");
    QSet<qint64> running;

    QList<Start> directStarts;
    QList<QUrl> opened;
    QList<QString> elevated;

    merrow::StartResult startDetached(const QString &program, const QStringList &arguments,
                                      const QString &workingDir) override;
    bool openWithSystemHandler(const QUrl &url) override;
    merrow::StartResult startElevated(const QString &path, const QString &workingDir) override;
    bool isProcessRunning(qint64 p) const override { return running.contains(p); }
    qint64 currentProcessId() const override { return pid; }
    QString applicationFilePath() const override { return appPath; }
};

class FakeSignatureVerifier final : public merrow::CodeSignatureVerifier
{
public:
    bool trusted = true;
    QStringList checked;
    merrow::SignatureCheck verify(const QString &path) override;
};

class FakeMachineIdentity final : public merrow::MachineIdentity
{
public:
    QString id = QStringLiteral("{5B0E4B2A-1C3D-4E5F-8A9B-0C1D2E3F4A5B}");
    QString release = QStringLiteral("2009");
    QString build = QStringLiteral("19045");
    QString machineId() const override { return id; }
    QString releaseId() const override { return release; }
    QString buildNumber() const override { return build; }
};

// Reversible, recognisable protection for tests; can be told to fail.
class FakeProtectedStore final : public merrow::ProtectedStore
{
public:
    bool failProtect = false;
    bool failUnprotect = false;
    std::optional<QByteArray> protect(const QByteArray &plain) override;
    std::optional<QByteArray> unprotect(const QByteArray &data) override;
    QString lastError() const override { return QStringLiteral("fake failure"); }
};

// The host's window channel as a script: each method answers with a value, an error, or never.
class FakeWindowChannel final : public merrow::WindowChannel
{
public:
    QHash<QString, merrow::ChannelReply> replies; // a missing method never answers
    QStringList calls;
    QVariantList arguments; // of each call, in order
    merrow::Task<merrow::ChannelReply> invokeMethod(QString method, QVariant argument = QVariant()) override;
};

class FakeWindowControl final : public merrow::WindowControl
{
    Q_OBJECT
public:
    bool window = true;
    bool fullScreen = true;
    bool minimized = false;
    int minimizeCalls = 0;
    int minimizeWorksOnCall = 1; // the call (1-based) from which minimize takes effect; 0 never
    bool refuseFullScreen = false; // setFullScreen(true) throws, as a failing window system may
    QList<bool> fullScreenRequests;

    bool hasWindow() const override { return window; }
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override;
    void minimize() override;
    bool isMinimized() const override { return minimized; }
    // Simulates the user bringing the window back.
    void bringBack();
};

} // namespace kdstest
