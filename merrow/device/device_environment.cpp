/*
 * Answers questions about the machine, the process and the application from Qt, environment
 * variables and, where Qt has no answer, platform sources. Most methods read the system afresh on
 * each call; only the clock, the command runner and the machine identity are set up at
 * construction and handed out by reference. What cannot be read comes back as an empty value, an
 * empty list or nullopt rather than an exception, so callers must allow for that. Methods that
 * depend on the application object check for it first and return their empty result without one.
 */
#include "device_environment.h"

#include "linux_sources.h"
#include "merrow/platform/command_runner.h"
#include "merrow/platform/system_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkInterface>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_WIN
#include "merrow/platform/win32/win32_platform.h"
#endif

namespace merrow {

SystemDeviceEnvironment::SystemDeviceEnvironment(Clock &clock)
    : m_clock(clock)
    , m_runner(std::make_unique<ProcessCommandRunner>(clock))
    , m_identity(createSystemMachineIdentity())
{ }

SystemDeviceEnvironment::~SystemDeviceEnvironment() = default;

DevicePlatform SystemDeviceEnvironment::platform() const
{
#ifdef Q_OS_WIN
    return DevicePlatform::windows;
#else
    return DevicePlatform::posix;
#endif
}

CommandRunner &SystemDeviceEnvironment::runner()
{
    return *m_runner;
}

Clock &SystemDeviceEnvironment::clock()
{
    return m_clock;
}

MachineIdentity &SystemDeviceEnvironment::machineIdentity()
{
    return *m_identity;
}

QString SystemDeviceEnvironment::environmentValue(const QString &name) const
{
    // An unset variable gives an empty string, so callers cannot tell it from one set to nothing
    // by isEmpty().
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

int SystemDeviceEnvironment::processorCount() const
{
    // Counts logical processors, and is 1 when Qt cannot detect the number.
    return QThread::idealThreadCount();
}

QString SystemDeviceEnvironment::platformHostName() const
{
    return QSysInfo::machineHostName();
}

QString SystemDeviceEnvironment::osVersionText() const
{
    return QSysInfo::prettyProductName();
}

QString SystemDeviceEnvironment::runtimeVersion() const
{
    return QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
}

QString SystemDeviceEnvironment::localeName() const
{
    return QLocale::system().name();
}

qint64 SystemDeviceEnvironment::processId() const
{
    return QCoreApplication::applicationPid();
}

std::optional<qint64> SystemDeviceEnvironment::residentMemoryBytes() const
{
#if defined(Q_OS_WIN)
    unsigned long long bytes = 0;
    // The helper fills bytes and reports success separately, so a failed query becomes nullopt
    // instead of 0.
    return win32::processResidentBytes(bytes) ? std::optional<qint64>(qint64(bytes)) : std::nullopt;
#elif defined(Q_OS_LINUX)
    // The kernel shows the process's own memory figures as text in this file; if it cannot be
    // read, the parser gets an empty string.
    return linuxparse::parseResidentBytes(QString::fromUtf8(readFile(QStringLiteral("/proc/self/status"))));
#else
    return std::nullopt;
#endif
}

QString SystemDeviceEnvironment::applicationFilePath() const
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

PackageInfo SystemDeviceEnvironment::packageInfo() const
{
    PackageInfo info;
    if (!QCoreApplication::instance())
        return info;
    const QString version = QCoreApplication::applicationVersion();
    // Without a version both fields keep their defaults, so a build number is not reported on its
    // own.
    if (!version.isEmpty()) {
        info.version = version;
        // A dynamic property that the application has to set on its instance; when it is not set,
        // the build number is "0".
        const QVariant build = QCoreApplication::instance()->property("buildNumber");
        info.buildNumber = build.isValid() ? build.toString() : QStringLiteral("0");
    }
    return info;
}

QString SystemDeviceEnvironment::currentUserName() const
{
    const QString user = qEnvironmentVariable("USER");
    // Unix systems usually set USER and Windows sets USERNAME; the second is asked only when the
    // first is empty.
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

QList<NetInterface> SystemDeviceEnvironment::networkInterfaces() const
{
    QList<NetInterface> list;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        NetInterface n;
        n.name = iface.humanReadableName();
        n.index = iface.index();
        n.isLoopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        n.hardwareAddress = iface.hardwareAddress();
        // One interface can carry several addresses, IPv4 and IPv6 alike, and all are kept with
        // their protocol and scope flags.
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            n.addresses.append({ip.toString(), ip.protocol(), ip.isLoopback(), ip.isLinkLocal()});
        }
        list.append(n);
    }
    return list;
}

QList<ScreenInfo> SystemDeviceEnvironment::windowScreens() const
{
    QList<ScreenInfo> screens;
    // Screens exist only for a GUI application; the cast fails for a plain console one and when
    // there is no application at all.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return screens;
    for (QScreen *screen : QGuiApplication::screens()) {
        ScreenInfo s;
        // Qt lists the primary screen first, so the entry added while the list is still empty is
        // the primary one.
        s.isPrimary = screens.isEmpty();
        s.dpr = screen->devicePixelRatio();
        // Geometry is in device-independent pixels: a width of 1536 at a ratio of 1.25 gives 1920
        // physical pixels.
        s.widthPx = qRound(screen->geometry().width() * s.dpr);
        s.heightPx = qRound(screen->geometry().height() * s.dpr);
        screens.append(s);
    }
    return screens;
}

QByteArray SystemDeviceEnvironment::readFile(const QString &path) const
{
    QFile file(path);
    // A file that cannot be opened looks the same to the caller as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report size 0: read until the end.
    return file.readAll();
}

DiskSpace SystemDeviceEnvironment::diskSpace(const QString &mountPoint) const
{
    const QStorageInfo storage(mountPoint);
    // A mount point that is unknown or not ready, such as a drive without a medium, gives the
    // default value, without the leading true that marks a real reading.
    if (!storage.isValid() || !storage.isReady())
        return {};
    // bytesAvailable() is what the current user may still write, which can be less than the free
    // space on the volume.
    return {true, storage.bytesTotal(), storage.bytesAvailable()};
}

} // namespace merrow
