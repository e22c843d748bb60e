#pragma once

#include "device_records.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace merrow {

class Clock;
class CommandRunner;
class MachineIdentity;

// Which way the collectors ask: Windows commands, or the Linux sources (posix).
enum class DevicePlatform { windows, posix };

struct NetAddress
{
    QString ip;
    QAbstractSocket::NetworkLayerProtocol protocol = QAbstractSocket::IPv4Protocol;
    bool isLoopback = false;
    bool isLinkLocal = false;
};

struct NetInterface
{
    QString name;
    int index = 0;
    bool isLoopback = false;
    QString hardwareAddress; // "AA:BB:CC:DD:EE:FF", "" when none
    QList<NetAddress> addresses;
};

struct PackageInfo
{
    std::optional<QString> version; // "1.2.3"
    std::optional<QString> buildNumber; // "45"
};

struct DiskSpace
{
    bool ok = false;
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
};

// Everything the device collectors ask of the machine, in one place, so that tests can stand in for
// the machine (a fake command runner, fixed files, fixed interfaces).
class DeviceEnvironment
{
public:
    virtual ~DeviceEnvironment() = default;

    virtual DevicePlatform platform() const = 0;
    virtual CommandRunner &runner() = 0;
    virtual Clock &clock() = 0;
    virtual MachineIdentity &machineIdentity() = 0;

    virtual QString environmentValue(const QString &name) const = 0;
    virtual int processorCount() const = 0;
    virtual QString platformHostName() const = 0;
    virtual QString osVersionText() const = 0;
    virtual QString runtimeVersion() const = 0;
    virtual QString localeName() const = 0;
    virtual qint64 processId() const = 0;
    virtual std::optional<qint64> residentMemoryBytes() const = 0;
    virtual QString applicationFilePath() const = 0;
    virtual PackageInfo packageInfo() const = 0;
    virtual QString currentUserName() const = 0;
    // The network interfaces as the system lists them (loopback included).
    virtual QList<NetInterface> networkInterfaces() const = 0;
    // The windowing system's views, the first one primary; empty without a GUI.
    virtual QList<ScreenInfo> windowScreens() const = 0;
    // A small system file (/proc, /sys, /etc); empty when unreadable.
    virtual QByteArray readFile(const QString &path) const = 0;
    virtual DiskSpace diskSpace(const QString &mountPoint) const = 0;
};

// The real machine.
class SystemDeviceEnvironment : public DeviceEnvironment
{
public:
    explicit SystemDeviceEnvironment(Clock &clock);
    ~SystemDeviceEnvironment() override;

    DevicePlatform platform() const override;
    CommandRunner &runner() override;
    Clock &clock() override;
    MachineIdentity &machineIdentity() override;

    QString environmentValue(const QString &name) const override;
    int processorCount() const override;
    QString platformHostName() const override;
    QString osVersionText() const override;
    QString runtimeVersion() const override;
    QString localeName() const override;
    qint64 processId() const override;
    std::optional<qint64> residentMemoryBytes() const override;
    QString applicationFilePath() const override;
    PackageInfo packageInfo() const override;
    QString currentUserName() const override;
    QList<NetInterface> networkInterfaces() const override;
    QList<ScreenInfo> windowScreens() const override;
    QByteArray readFile(const QString &path) const override;
    DiskSpace diskSpace(const QString &mountPoint) const override;

private:
    Clock &m_clock;
    std::unique_ptr<CommandRunner> m_runner;
    std::unique_ptr<MachineIdentity> m_identity;
};

} // namespace merrow
