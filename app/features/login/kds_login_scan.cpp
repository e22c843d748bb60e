// The login screen's LAN search for the cashier PC and its guess of the local subnet.
#include "core/log/log.h"
#include "features/login/kds_login_controller.h"
#include "features/login/kds_login_rules.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace { } // namespace

// The argument marks the scan as started by hand, which changes only the log entries.
void KdsLoginController::startLanScan()
{
    merrow::runDetached(startMdnsScan(false), m_deps.tools.errors);
}

// All three fields are set before the one changed(), so the page never shows the new address with
// the old subnet or server.
void KdsLoginController::fillFromScan(const QString &ip)
{
    m_address = ip;
    m_subnetPrefix = login::subnetPrefixOf(ip);
    m_discovered = ip;
    Q_EMIT changed();
}

merrow::Task<void> KdsLoginController::startMdnsScan(bool automatic)
{
    // The flag is set before the first wait, so a press during a running scan, automatic or not,
    // ends here without starting a second one.
    if (m_scanning)
        co_return;
    // The controller can be destroyed during any wait below, so self is tested after each co_await
    // before a member is touched.
    QPointer<KdsLoginController> self(this);
    Log::info(u"[LOGIN] 开始局域网探测"_s, Json{{"auto", automatic}});
    setField(m_scanning, true);
    try {
        const QList<mdns::MdnsService> found = co_await m_deps.scanner.scan();
        // A scan that ends after the screen went changes nothing.
        if (!self)
            co_return;
        // Read after the scan, so an address typed while it ran is respected.
        const QString current = m_address.trimmed();
        // An open update dialog drops the result whole: no field is filled and no second dialog
        // appears.
        if (m_gate->dialogOpen()) {
            Log::info(u"[LOGIN] 存在版本更新弹框，丢弃局域网探测结果，不展示选择列表"_s);
        } else if (found.isEmpty()) {
            Log::info(u"[LOGIN] 未探测到局域网服务器"_s, Json{{"auto", automatic}});
        } else if (found.size() == 1) {
            const QString ip = found.first().ip;
            if (current.isEmpty()) {
                fillFromScan(ip);
                Log::info(u"[LOGIN] mDNS 探测到服务器"_s, Json{{"ip", ip}, {"current", current}, {"filled", true}});
            } else if (current == ip) {
                // The field already holds this address, so only the subnet and the found server
                // are updated. The texts must match exactly; an address with a port added goes to
                // the question below.
                m_subnetPrefix = login::subnetPrefixOf(ip);
                m_discovered = ip;
                Q_EMIT changed();
                Log::info(u"[LOGIN] mDNS 探测到服务器"_s,
                          Json{{"ip", ip}, {"current", current}, {"filled", false}, {"available", true}});
            } else {
                // m_scanning stays true while this dialog or the server list is open, so no other
                // scan can start meanwhile.
                const bool yes = co_await m_deps.dialogs->confirmSwitchIp(ip);
                if (!self)
                    co_return;
                if (yes) {
                    fillFromScan(ip);
                    Log::info(u"[LOGIN] 已切换服务器"_s, Json{{"from", current}, {"to", ip}});
                } else {
                    Log::info(u"[LOGIN] 用户取消切换服务器"_s, Json{{"ip", ip}, {"current", current}});
                }
            }
        } else {
            const std::optional<int> picked = co_await m_deps.dialogs->pickServer(found);
            if (!self)
                co_return;
            // A cancelled list or an index out of range leaves the fields as they were.
            if (picked && *picked >= 0 && *picked < found.size())
                fillFromScan(found.at(*picked).ip);
        }
    } catch (const std::exception &e) {
        Log::warning(u"[LOGIN] 局域网探测失败"_s, Json{{"error", QString::fromUtf8(e.what())}});
    }
    // Failures arrive here too, as the catch ends normally. If the flag stayed set, every later
    // scan would stop at the guard.
    if (self)
        setField(m_scanning, false);
}

merrow::Task<void> KdsLoginController::autoDetectSubnet()
{
    QPointer<KdsLoginController> self(this);
    try {
        // Awaited in a statement of its own: g++ 12 mishandles a co_await inside a conditional expression.
        std::optional<QString> ip;
        ip = co_await m_deps.services->mainIp();
        if (!ip || !self)
            co_return;
        const std::optional<QString> prefix = login::subnetPrefixOf(*ip);
        if (!prefix)
            co_return;
        m_subnetPrefix = prefix;
        // The user types only the last part.
        if (m_address.trimmed().isEmpty())
            m_address = *prefix + u'.';
        Q_EMIT changed();
        Log::info(u"[LOGIN] 自动探测本机网段"_s, Json{{"ip", *ip}, {"prefix", *prefix}});
    } catch (const std::exception &) {
        // Quietly nothing.
    }
}

} // namespace kds
