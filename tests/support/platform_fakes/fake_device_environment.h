/*
 * Answers device queries from public fields, so a test changes the machine by assigning to a
 * field, before or between queries. The overrides read the fields at each call and cache nothing.
 * Commands go through the scripted runner, which shares the test's manual clock with this object,
 * so one advance of that clock drives both.
 */
#pragma once

#include "fake_command_runner.h"
#include "fake_system.h"
#include "merrow/device/device_environment.h"

#include <QHash>

namespace kdstest {

// A machine made of test data: a Windows or Linux platform, a scripted command runner, fixed files,
// interfaces, screens and platform values.
class FakeDeviceEnvironment final : public merrow::DeviceEnvironment
{
public:
    // The clock is kept by reference here and in the command runner, so it must outlive this
    // object.
    explicit FakeDeviceEnvironment(ManualClock &clock,
                                   merrow::DevicePlatform platform = merrow::DevicePlatform::windows);

    // Changing this later affects only platform(); the environment values set by the constructor
    // stay as they are.
    merrow::DevicePlatform platformKind;
    FakeCommandRunner commands;
    FakeMachineIdentity identity;
    QHash<QString, QString> environment;
    QHash<QString, QByteArray> files;
    QHash<QString, merrow::DiskSpace> space;
    // Empty until a test fills it, for example with vpnAndLan().
    QList<merrow::NetInterface> interfaces;
    QList<merrow::ScreenInfo> views;
    merrow::PackageInfo package{QStringLiteral("1.4.2"), QStringLiteral("87")};
    int processors = 8;
    QString hostName = QStringLiteral("KITCHEN-PC");
    QString osVersion = QStringLiteral("Windows 10 Version 22H2");
    QString appPath = QStringLiteral("D:/brolt/vazzik_brolt.exe");
    QString user = QStringLiteral("kitchen");
    // 150 MiB, that is 157286400 bytes. Reset the optional to act as a platform that cannot report
    // its memory use.
    std::optional<qint64> resident = qint64(150) * 1048576;

    merrow::DevicePlatform platform() const override { return platformKind; }
    merrow::CommandRunner &runner() override { return commands; }
    merrow::Clock &clock() override { return m_clock; }
    merrow::MachineIdentity &machineIdentity() override { return identity; }
    // A name that was not set gives an empty string, the same as a variable set to empty.
    QString environmentValue(const QString &name) const override { return environment.value(name); }
    int processorCount() const override { return processors; }
    QString platformHostName() const override { return hostName; }
    QString osVersionText() const override { return osVersion; }
    QString runtimeVersion() const override { return QStringLiteral("Qt 6.4.2"); }
    QString localeName() const override { return QStringLiteral("zh_CN"); }
    qint64 processId() const override { return 4321; }
    std::optional<qint64> residentMemoryBytes() const override { return resident; }
    QString applicationFilePath() const override { return appPath; }
    merrow::PackageInfo packageInfo() const override { return package; }
    QString currentUserName() const override { return user; }
    QList<merrow::NetInterface> networkInterfaces() const override { return interfaces; }
    QList<merrow::ScreenInfo> windowScreens() const override { return views; }
    // An unknown path reads as empty bytes, so callers cannot tell a missing file from an empty
    // one.
    QByteArray readFile(const QString &path) const override { return files.value(path); }
    // A mount point that was not set gives a default-constructed DiskSpace.
    merrow::DiskSpace diskSpace(const QString &mountPoint) const override { return space.value(mountPoint); }

    // A LAN adapter on 192.168.1.0/24 behind a TAP VPN adapter, as a kitchen PC often has.
    static QList<merrow::NetInterface> vpnAndLan();

private:
    ManualClock &m_clock;
};

} // namespace kdstest
