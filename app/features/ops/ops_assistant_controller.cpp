/*
 * Prepares the data of the operations screen: rules that turn raw device values into text,
 * functions that build the ring cards, and a controller that hands both to the view as lists of
 * maps. The controller keeps no copy of the figures; its getters read m_ops.state() on each call,
 * and a publish of m_ops is passed on as changed(). refresh() therefore returns nothing: its
 * outcome shows through that state. Until there is a device or storage reading, the lists built
 * from it are empty, and body() tells the view whether to show content, an error or the loading
 * state. Language changes and the top bar have signals of their own.
 */
#include "features/ops/ops_assistant_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "engine/state/kds_state_notifier.h"
#include "features/ops/history_trend_controller.h"
#include "features/ops/sampler_config_controller.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/device_info_service.h"

#include <QLocale>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString fixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Only an absent text becomes a dash; one that is present but empty stays empty, so callers that
// want a dash for that too test it themselves.
QString orDash(const std::optional<QString> &text)
{
    return text ? *text : u"-"_s;
}

QVariantMap kv(const QString &label, const QString &value, bool emphasised = false)
{
    return QVariantMap{{u"label"_s, label}, {u"value"_s, value}, {u"emphasised"_s, emphasised}};
}

// Memory and disk figures of the resource section: critical from 95 %, warning from 85 %.
MetricLevel usageLevel(double percent)
{
    // Tested from the highest limit down, and each limit belongs to the higher level: 95 is
    // critical, 85 a warning.
    if (percent >= 95)
        return MetricLevel::critical;
    if (percent >= 85)
        return MetricLevel::warning;
    return MetricLevel::normal;
}

// Gigabytes through whole megabytes, as the memory card shows them.
QString gbOf(qint64 bytes)
{
    // Units are steps of 1024: 8589934592 bytes are 8192 megabytes and give "8.0".
    const double mb = std::round(double(bytes) / 1048576);
    return fixedText(mb / 1024, 1);
}

} // namespace

// ---- Text rules -----------------------------------------------------------------------------------------

namespace opsText {

// Undoes percent escapes, all or nothing: one bad escape, or bytes that are not UTF-8, return the
// input unchanged. A plain text such as "100%" therefore passes through as it is.
QString decode(const QString &text)
{
    if (text.isEmpty() || !text.contains(u'%'))
        return text;
    // Works on bytes, because one character may be spread over several escapes: %E4%B8%AD is three
    // bytes that only together make one character.
    const QByteArray raw = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != '%') {
            out.append(raw.at(i));
            continue;
        }
        // Two characters must follow the sign. In "100%" the sign is at index 3 of 4, so 5 >= 4
        // and the text is returned as it came.
        if (i + 2 >= raw.size())
            return text;
        bool ok = false;
        const int byte = raw.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok)
            return text;
        out.append(char(byte));
        // Skips the two digits; the loop's own step passes the percent sign.
        i += 2;
    }
    // Escapes that do not make UTF-8 leave the text as stored.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(out);
    // Asked only after the conversion above has run, since it is the conversion that finds the
    // errors.
    return utf8.hasError() ? text : decoded;
}

std::optional<QString> decode(const std::optional<QString> &text)
{
    return text ? std::optional<QString>(decode(*text)) : std::nullopt;
}

// A name counts as virtual when one of the words occurs anywhere in it, in any case, so "vEthernet
// (WSL)" and "docker0" both match. A short word added here widens the match for every name that
// contains it.
bool isVirtualIfaceName(const QString &name)
{
    static const QStringList words = {u"virtual"_s,   u"vmware"_s,   u"vbox"_s,   u"hyper-v"_s, u"vethernet"_s,
                                      u"bluetooth"_s, u"loopback"_s, u"pseudo"_s, u"teredo"_s,  u"isatap"_s,
                                      u"6to4"_s,      u"tunnel"_s,   u"veth"_s,   u"docker"_s,  u"bridge"_s,
                                      u"tun"_s,       u"tap"_s,      u"ppp"_s,    u"wsl"_s};
    const QString lower = name.toLower();
    for (const QString &word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

// Lists the main address first, then those of the other interfaces in their given order, each
// once. Virtual interfaces are left out, but the main address is kept whatever interface it
// belongs to.
QString lanIpText(const merrow::DeviceInfo &device)
{
    const QString main = device.ipAddress.value_or(QString());
    QStringList parts;
    if (!main.isEmpty())
        parts.append(main);
    for (const merrow::NetworkInterfaceInfo &nic : device.networkInterfaces) {
        if (isVirtualIfaceName(nic.name))
            continue;
        for (const QString &address : nic.addresses) {
            // The kind of address is told from a mark inside the entry's text, so this test must
            // come before the text is cut at the first space.
            if (address.toLower().contains(u"ipv6"_s))
                continue;
            const QString first = address.section(u' ', 0, 0);
            if (!first.isEmpty() && first != main && !parts.contains(first))
                parts.append(first);
        }
    }
    return parts.isEmpty() ? u"-"_s : parts.join(u", "_s);
}

QString cpuSummary(const merrow::CpuInfo &cpu)
{
    QStringList parts;
    const QString model = decode(cpu.modelName.value_or(QString()));
    parts.append(model.isEmpty() ? u"未知型号"_s : model);
    // A physical count below 1 is treated as unknown, and only the logical count is shown: 0 and 8
    // give "8核", while 4 and 8 give "4P/8L".
    if (cpu.physicalCores < 1)
        parts.append(QString::number(cpu.logicalCores) + u"核"_s);
    else
        parts.append(QString::number(cpu.physicalCores) + u"P/"_s + QString::number(cpu.logicalCores) + u'L');
    if (const std::optional<QString> clock = cpu.maxClockText())
        parts.append(*clock);
    return parts.join(u" · "_s);
}

QString vendorLabel(const merrow::DeviceInfo &device)
{
    // The manufacturer wins, then the system's device vendor, then a dash.
    QString vendor = !device.manufacturer.isEmpty() ? decode(device.manufacturer)
        : device.system.deviceVendor                ? decode(*device.system.deviceVendor)
                                                    : u"-"_s;
    QString extra;
    const QString os = device.os.toLower();
    // Android prefers a ROM version that is not empty over the system version. On systems other
    // than these two nothing is added, and the vendor stands alone.
    if (os == u"android"_s)
        extra = device.romVersion && !device.romVersion->isEmpty() ? *device.romVersion : device.osVersion;
    else if (os == u"ios"_s && !device.osVersion.isEmpty())
        extra = u"iOS "_s + device.osVersion;
    return extra.isEmpty() ? vendor : vendor + u" ("_s + extra + u')';
}

QString formatLastBoot(const QString &text)
{
    // Three formats are tried in turn, and the first that parses is used. A text that fits none is
    // returned unchanged, so the row still shows what was stored.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!time.isValid())
        return text;
    return QLocale::c().toString(time, u"yyyy-MM-dd HH:mm"_s);
}

QString screensText(const QList<merrow::ScreenInfo> &screens)
{
    QStringList entries;
    for (int i = 0; i < screens.size(); ++i) {
        const merrow::ScreenInfo &s = screens.at(i);
        QString prefix;
        // A single screen needs no name. With more, a secondary one is named by its index in the
        // whole list, so with the primary at 0 the next is "副屏1".
        if (screens.size() >= 2)
            prefix = s.isPrimary ? u"主屏 "_s : u"副屏"_s + QString::number(i) + u' ';
        entries.append(prefix + s.physicalResolution() + u'@' + s.dprText() + u'x');
    }
    return entries.join(u" · "_s);
}

} // namespace opsText

// ---- Ring cards -----------------------------------------------------------------------------------------

QString levelName(MetricLevel level)
{
    switch (level) {
    case MetricLevel::warning:
        return u"warning"_s;
    case MetricLevel::critical:
        return u"critical"_s;
    case MetricLevel::normal:
        break;
    }
    return u"normal"_s;
}

// A badge set by the card's builder wins over the one derived from the level. networkCards() uses
// this for ratings and probe states, while the resource cards rely on the level.
QString MetricCardData::badgeText() const
{
    if (badge)
        return *badge;
    switch (level) {
    case MetricLevel::warning:
        return u"偏高"_s;
    case MetricLevel::critical:
        return u"告警"_s;
    case MetricLevel::normal:
        break;
    }
    return u"正常"_s;
}

QString MetricCardData::ringText() const
{
    // Cut, not rounded, so the ring reads 100% only when it is full: 0.999 gives "99%".
    const double clamped = std::clamp(progress, 0.0, 1.0);
    return QString::number(qint64(std::trunc(clamped * 100))) + u'%';
}

QVariantMap MetricCardData::toVariant() const
{
    // The optional subtitle is flattened to an empty string, and hasSubtitle keeps the difference
    // between an absent and an empty one.
    return QVariantMap{{u"title"_s, title},
                       {u"value"_s, value},
                       {u"subtitle"_s, subtitle.value_or(QString())},
                       {u"hasSubtitle"_s, subtitle.has_value()},
                       {u"progress"_s, std::clamp(progress, 0.0, 1.0)},
                       {u"ringText"_s, ringText()},
                       {u"level"_s, levelName(level)},
                       {u"badge"_s, badgeText()}};
}

QList<MetricCardData> resourceCards(const merrow::DeviceInfo &d)
{
    MetricCardData memory;
    memory.title = u"内存占用"_s;
    memory.value = fixedText(d.memory.usagePercent, 0) + u'%';
    memory.subtitle = gbOf(d.memory.usedBytes) + u" / "_s + gbOf(d.memory.totalBytes) + u" GB"_s;
    // Usage comes as 0 to 100, while the ring wants a fraction: 62 gives 0.62. The same holds for
    // the processor load below.
    memory.progress = d.memory.usagePercent / 100;
    memory.level = usageLevel(d.memory.usagePercent);

    MetricCardData cpu;
    cpu.title = u"CPU 负载"_s;
    if (d.cpu.loadPercent) {
        cpu.value = fixedText(*d.cpu.loadPercent, 0) + u'%';
        cpu.subtitle = u"型号见设备概览"_s;
        cpu.progress = *d.cpu.loadPercent / 100;
        // A busy processor is a warning, never an alarm.
        cpu.level = *d.cpu.loadPercent >= 85 ? MetricLevel::warning : MetricLevel::normal;
    } else {
        // Without a load reading there is no subtitle, and progress and level keep the defaults of
        // MetricCardData.
        cpu.value = u"N/A"_s;
    }
    return {memory, cpu};
}

// Builds the gateway, public network, connection and address cards. While the probes run, pending
// replaces the values and badges with waiting texts, so that a latency not yet measured is not
// reported as an unreachable network.
QList<MetricCardData> networkCards(const merrow::DeviceInfo &d, bool pending)
{
    const std::optional<double> gw = d.gatewayLatencyMs;
    const std::optional<double> dns = d.publicDnsLatencyMs;
    const bool any = gw || dns;

    MetricCardData lan;
    lan.title = u"局域网延迟"_s;
    MetricCardData pub;
    pub.title = u"公网延迟"_s;
    MetricCardData link;
    link.title = u"连通状态"_s;
    if (pending) {
        lan.value = u"采集中..."_s;
        lan.subtitle = u"正在探测网关..."_s;
        lan.badge = u"探测中"_s;
        pub.value = u"采集中..."_s;
        pub.subtitle = u"正在探测公共 DNS..."_s;
        pub.badge = u"探测中"_s;
        link.value = u"采集中"_s;
        link.subtitle = u"稍候显示结果"_s;
    } else {
        if (gw) {
            const NetworkLatencyRating r = NetworkLatencyRating::classifyLan(*gw);
            lan.value = fixedText(*gw, 1) + u" ms"_s;
            lan.subtitle = r.hint;
            lan.level = r.level;
            lan.badge = r.label;
        } else {
            lan.value = u"网关不可达"_s;
            // The subtitle tells apart a known gateway that did not answer and no gateway found at
            // all.
            lan.subtitle =
                d.gatewayTarget ? u"网关 "_s + *d.gatewayTarget + u" 禁 ICMP 或无响应"_s : u"未取到默认网关"_s;
            lan.level = MetricLevel::critical;
            lan.badge = u"网关不可达"_s;
        }
        if (dns) {
            const NetworkLatencyRating r = NetworkLatencyRating::classify(*dns);
            pub.value = fixedText(*dns, 1) + u" ms"_s;
            pub.subtitle = r.hint;
            pub.level = r.level;
            pub.badge = r.label;
        } else {
            pub.value = u"无公网"_s;
            pub.subtitle = u"内网环境或出口不通"_s;
            // Only a warning, unlike the gateway: a shop on an internal network may have no way
            // out and still work locally.
            pub.level = MetricLevel::warning;
            pub.badge = u"无公网"_s;
        }
        // One answer of the two is enough to count as connected; the subtitle then says whether
        // the gateway was among them.
        link.value = any ? u"已连通"_s : u"异常"_s;
        link.subtitle = any ? (gw ? u"局域网正常"_s : u"仅公网可达"_s) : u"请检查网络"_s;
        link.level = any ? MetricLevel::normal : MetricLevel::critical;
    }
    // The rings fill with the delay, on different scales: 200 ms fills the local one and 500 ms
    // the public one, so 50 ms gives 0.25 here and 0.1 there. No reading gives 0.
    lan.progress = gw ? std::clamp(*gw / 200, 0.0, 1.0) : 0;
    pub.progress = dns ? std::clamp(*dns / 500, 0.0, 1.0) : 0;
    link.progress = any ? 1 : 0;

    MetricCardData address;
    address.title = u"本机IP"_s;
    address.value = orDash(d.ipAddress);
    address.subtitle = opsText::lanIpText(d);
    // There is nothing to measure for an address, so its ring is simply full.
    address.progress = 1;
    return {lan, pub, link, address};
}

// ---- The screen -----------------------------------------------------------------------------------------

OpsAssistantController::OpsAssistantController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_tools(deps.tools)
    , m_ops(deps.ops)
    , m_state(deps.state)
    , m_deviceInfo(deps.deviceInfo)
    , m_diagnostics(deps.diagnostics)
    , m_sampler(deps.sampler)
    , m_history(deps.history)
{
    // Both controllers become children of this one and are deleted with it.
    m_sampler->setParent(this);
    m_history->setParent(this);
    onPublish(
        this, [this] { Q_EMIT changed(); }, m_ops);
    // Texts have their own signal, so a language change does not make the view read all the device
    // figures again.
    onPublish(
        this, [this] { Q_EMIT textsChanged(); }, m_tools.texts);
    // Of the display state the screen shows only the store and the staff: a push of orders, a call or a printer
    // list leaves it, and a login tells the top bar once.
    followChanges(this, &OpsAssistantController::topItemsChanged, m_shownTop,
                  KdsStateSlices{m_state, unsigned(KdsStateSlice::session)});
}

OpsAssistantController::~OpsAssistantController() = default;

void OpsAssistantController::start()
{
    // The first frame is drawn before the collection starts.
    QPointer<OpsAssistantController> self(this);
    // A zero timer fires once control is back in the event loop. With this object as its context,
    // it is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refresh();
    });
    m_history->load();
}

QString OpsAssistantController::body() const
{
    const OpsAssistantState &s = m_ops.state();
    // The device is tested before the error, so a failed refresh does not take away figures that
    // are still held in the state.
    if (s.device)
        return u"content"_s;
    return s.error ? u"error"_s : u"loading"_s;
}

QString OpsAssistantController::errorText() const
{
    return u"加载失败\n"_s + m_ops.state().error.value_or(QString());
}

QString OpsAssistantController::retryText() const
{
    return m_tools.texts.current().text(tk::retry);
}

QString OpsAssistantController::updatedText() const
{
    const std::optional<QDateTime> &at = m_ops.state().lastUpdated;
    return at ? u"更新: "_s + QLocale::c().toString(*at, u"yyyy-MM-dd HH:mm"_s) : QString();
}

QString OpsAssistantController::storeText(const std::optional<StoreInfo> &store)
{
    // An absent store is replaced by a default one, so the lines below need no branch of their own
    // for it.
    const StoreInfo shown = store.value_or(StoreInfo());
    // The store name is used only when it is present and really a text; otherwise the alias stands
    // in. The fixed text below covers the case where the chosen one is empty.
    const bool named = shown.storeName.present() && shown.storeName.isText;
    QString storeName = named ? shown.storeName.textOnly() : shown.storeNameAlias.textOnly();
    if (storeName.isEmpty())
        storeName = u"未登录门店"_s;
    return storeName + u'(' + shown.userName.textOnly() + u')';
}

QVariantList OpsAssistantController::topItems() const
{
    const KdsState &s = m_state.state();
    QString staff = u"-"_s;
    if (s.staff) {
        const QString name = s.staff->staffName.value_or(QString());
        // Name and code are handled separately, so a code without a name shows as "- (007)".
        staff = name.isEmpty() ? u"-"_s : name;
        if (s.staff->staffCode && !s.staff->staffCode->isEmpty())
            staff += u" ("_s + *s.staff->staffCode + u')';
    }
    return {QVariantMap{{u"icon"_s, u"store"_s}, {u"label"_s, u"门店"_s}, {u"value"_s, storeText(s.store)}},
            QVariantMap{{u"icon"_s, u"person"_s}, {u"label"_s, u"登录"_s}, {u"value"_s, staff}},
            QVariantMap{{u"icon"_s, u"settings_applications"_s},
                        {u"label"_s, u"应用版本"_s},
                        {u"value"_s, m_deviceInfo.appVersionLabel()}}};
}

QVariantList OpsAssistantController::sections() const
{
    const QList<std::pair<QString, QString>> list = {
        {u"devices"_s, u"设备信息"_s}, {u"monitor_heart"_s, u"资源监控"_s}, {u"wifi"_s, u"网络状况"_s},
        {u"storage"_s, u"存储占用"_s}, {u"schedule"_s, u"定时采样配置"_s},  {u"insights"_s, u"历史趋势"_s},
        {u"memory"_s, u"显卡"_s}};
    QVariantList out;
    for (const auto &[icon, title] : list)
        out.append(QVariantMap{{u"icon"_s, icon}, {u"title"_s, title}});
    return out;
}

QVariantList OpsAssistantController::deviceRows() const
{
    const std::optional<merrow::DeviceInfo> &device = m_ops.state().device;
    if (!device)
        return {};
    const merrow::DeviceInfo &d = *device;
    const merrow::SystemInfo &sys = d.system;
    const QString model = d.modelName.isEmpty() ? d.modelName : opsText::decode(d.modelName);
    // The order decides the column: deviceLeft() takes the even places and deviceRight() the odd
    // ones. A row inserted in the middle moves all the rows after it to the other side.
    return {kv(u"设备型号"_s, model, true),
            kv(u"主机名"_s, opsText::decode(sys.hostname)),
            kv(u"系统版本"_s, opsText::decode(sys.osFullName), true),
            kv(u"上次开机"_s, sys.lastBootTime ? opsText::formatLastBoot(*sys.lastBootTime) : u"-"_s),
            kv(u"厂商"_s, opsText::vendorLabel(d)),
            kv(u"连续运行"_s, u"-"_s),
            kv(u"CPU"_s, opsText::cpuSummary(d.cpu)),
            kv(u"设备类型"_s, d.deviceType.isEmpty() ? u"-"_s : d.deviceType),
            kv(u"架构"_s, sys.osArchitecture.isEmpty() ? u"-"_s : opsText::decode(sys.osArchitecture)),
            kv(u"屏幕"_s, d.screens.isEmpty() ? u"-"_s : opsText::screensText(d.screens)),
            kv(u"IP地址(MAC)"_s, opsText::lanIpText(d) + u" ("_s + orDash(d.macAddress) + u')')};
}

QVariantList OpsAssistantController::deviceLeft() const
{
    const QVariantList rows = deviceRows();
    QVariantList left;
    for (int i = 0; i < rows.size(); i += 2)
        left.append(rows.at(i));
    return left;
}

QVariantList OpsAssistantController::deviceRight() const
{
    // Eleven rows give six on the left and five on the right; (11 + 1) / 2 = 6, so one blank row
    // is added. Without a device there are no rows and no padding.
    const QVariantList rows = deviceRows();
    QVariantList right;
    for (int i = 1; i < rows.size(); i += 2)
        right.append(rows.at(i));
    // Padded to the left column's length, so both columns end level.
    while (!rows.isEmpty() && right.size() < (rows.size() + 1) / 2)
        right.append(kv(QString(), QString()));
    return right;
}

QVariantList OpsAssistantController::resourceCardList() const
{
    QVariantList out;
    if (const auto &device = m_ops.state().device) {
        for (const MetricCardData &card : resourceCards(*device))
            out.append(card.toVariant());
    }
    return out;
}

QVariantList OpsAssistantController::disks() const
{
    QVariantList out;
    const auto &device = m_ops.state().device;
    if (!device)
        return out;
    for (const merrow::DiskInfo &disk : device->disks) {
        // One disk can carry both tags; either of them is enough to tint its row.
        QStringList tags;
        if (disk.isSystem)
            tags.append(u"系统盘"_s);
        if (disk.isAppDisk)
            tags.append(u"软件盘"_s);
        out.append(QVariantMap{
            {u"path"_s, disk.path},
            {u"tags"_s, tags},
            {u"detail"_s, QString(fixedText(disk.usagePercent, 0) + u"% · 剩 "_s + disk.freeGB() + u"GB"_s)},
            {u"level"_s, levelName(usageLevel(disk.usagePercent))},
            {u"tinted"_s, disk.isSystem || disk.isAppDisk}});
    }
    return out;
}

QVariantList OpsAssistantController::networkCardList() const
{
    QVariantList out;
    if (const auto &device = m_ops.state().device) {
        // The pending flag comes from the state and not from the device, so the cards can show a
        // running probe while the rest of the device is already on screen.
        for (const MetricCardData &card : networkCards(*device, m_ops.state().networkLatencyPending))
            out.append(card.toVariant());
    }
    return out;
}

QVariantList OpsAssistantController::networkRows() const
{
    const auto &device = m_ops.state().device;
    if (!device)
        return {};
    const QString host = opsText::decode(device->system.hostname);
    return {kv(u"网关"_s, orDash(device->gatewayTarget)), kv(u"主机名"_s, host.isEmpty() ? u"-"_s : host),
            kv(u"MAC 地址"_s, orDash(device->macAddress))};
}

QVariantList OpsAssistantController::storageCards() const
{
    QVariantList out;
    const auto &storage = m_ops.state().storage;
    if (!storage)
        return out;
    const KdsLocalizations &t = m_tools.texts.current();
    // Captures the localisation by reference, which is enough because the lambda is used only
    // within this call. It lists the direct children of an entry and does not go deeper.
    auto card = [&t](const DirSizeEntry &entry, const QString &accent, const QString &hint) {
        QVariantList children;
        for (const DirSizeEntry &child : entry.children)
            children.append(QVariantMap{{u"label"_s, child.label}, {u"size"_s, child.sizeLabel()}});
        return QVariantMap{
            {u"title"_s, entry.label},      {u"files"_s, t.format(tk::file_count, QString::number(entry.fileCount))},
            {u"size"_s, entry.sizeLabel()}, {u"hint"_s, hint},
            {u"accent"_s, accent},          {u"detailText"_s, u"查看明细"_s},
            {u"children"_s, children}};
    };
    out.append(card(storage->crash, u"error"_s, u"/crashs"_s));
    out.append(card(storage->logs, u"tertiary"_s, u"/logs"_s));
    out.append(card(storage->database, u"primary"_s, u"/database"_s));
    return out;
}

QString OpsAssistantController::storageTotal() const
{
    const auto &storage = m_ops.state().storage;
    return storage ? storage->totalLabel() : QString();
}

QVariantList OpsAssistantController::gpus() const
{
    QVariantList out;
    const auto &device = m_ops.state().device;
    if (!device)
        return out;
    for (const merrow::GpuInfo &gpu : device->gpus) {
        QVariantList rows{kv(u"显卡型号"_s, gpu.name)};
        // Resolution and driver rows are left out when unknown, so the number of rows can differ
        // from one card to the next.
        if (gpu.resolution)
            rows.append(kv(u"分辨率"_s, *gpu.resolution));
        if (gpu.driverVersion)
            rows.append(kv(u"驱动版本"_s, *gpu.driverVersion));
        const QString vram = gpu.vramGB();
        // vramGB() marks an unknown size with "-", which must be caught before the unit is added.
        rows.append(kv(u"显存"_s, vram == u"-"_s ? u"未知"_s : vram + u" GB"_s));
        // The explicit QVariant keeps each graphics card as one nested list; appending the bare
        // list would join its rows to the outer one.
        out.append(QVariant(rows));
    }
    return out;
}

void OpsAssistantController::refresh()
{
    merrow::runDetached(m_ops.refresh(), m_tools.errors);
}

void OpsAssistantController::openItemTrace()
{
    m_tools.router.push(routes::kdsItemTrace);
}

void OpsAssistantController::uploadLogs()
{
    // The flow gets a QPointer and not a plain one, because the screen may be closed while the
    // upload is still running.
    merrow::runDetached(m_diagnostics.handleUploadLogWithDialog(QPointer<QObject>(this)), m_tools.errors);
}

} // namespace kds
