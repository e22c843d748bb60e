/*
 * Fills the fake machine with starting values and builds a sample list of network adapters. The
 * list is not installed by the constructor; a test assigns it to the interfaces field itself.
 */
#include "fake_device_environment.h"

namespace kdstest {

FakeDeviceEnvironment::FakeDeviceEnvironment(ManualClock &clock, merrow::DevicePlatform platform)
    : platformKind(platform)
    , commands(clock)
    , m_clock(clock)
{
    // These Windows values are set whatever platform is passed, so a Linux test that must not see
    // them has to remove them.
    environment.insert(QStringLiteral("PROCESSOR_ARCHITECTURE"), QStringLiteral("AMD64"));
    environment.insert(QStringLiteral("SystemDrive"), QStringLiteral("C:"));
    views = {merrow::ScreenInfo{true, 1920, 1080, 1.0}};
}

QList<merrow::NetInterface> FakeDeviceEnvironment::vpnAndLan()
{
    using merrow::NetAddress;
    using merrow::NetInterface;
    NetInterface tap{QStringLiteral("TAP-Windows Adapter V9"),
                     7,
                     false,
                     QStringLiteral("00:FF:AA:BB:CC:01"),
                     {NetAddress{QStringLiteral("10.8.0.6"), QAbstractSocket::IPv4Protocol, false, false}}};
    NetInterface lan{
        QStringLiteral("以太网"),
        12,
        false,
        QStringLiteral("3C:7C:3F:12:34:56"),
        {NetAddress{QStringLiteral("fe80::1c2d:3e4f:5a6b:7c8d"), QAbstractSocket::IPv6Protocol, false, true},
         NetAddress{QStringLiteral("192.168.1.23"), QAbstractSocket::IPv4Protocol, false, false}}};
    NetInterface loop{QStringLiteral("Loopback Pseudo-Interface 1"),
                      1,
                      true,
                      QString(),
                      {NetAddress{QStringLiteral("127.0.0.1"), QAbstractSocket::IPv4Protocol, true, false}}};
    return {loop, tap, lan};
}

} // namespace kdstest
