#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/ops/ops_status.h"
#include "features/ops/history_trend_controller.h"
#include "features/ops/sampler_config_controller.h"
#include "records/store_master.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace merrow {
class DeviceInfoService;
} // namespace merrow

namespace kds {

class DiagnosticsDialogs;
class KdsStateNotifier;

// The texts of the operations screen's device rows, as pure rules.
namespace opsText {
// Percent-decodes a text that holds "%" (UTF-8 escapes, "+" kept); anything else, or a failed decode, as is.
KDS_APP_EXPORT QString decode(const QString &text);
KDS_APP_EXPORT std::optional<QString> decode(const std::optional<QString> &text);
// Whether an interface name belongs to a virtual adapter (VPN, VM, WSL, tunnels).
KDS_APP_EXPORT bool isVirtualIfaceName(const QString &name);
// The main address, then the other IPv4 addresses of real adapters; "-" when none.
KDS_APP_EXPORT QString lanIpText(const merrow::DeviceInfo &device);
// "model · 4P/8L · 2.4 GHz"
KDS_APP_EXPORT QString cpuSummary(const merrow::CpuInfo &cpu);
KDS_APP_EXPORT QString vendorLabel(const merrow::DeviceInfo &device);
// "yyyy-MM-dd HH:mm" of an ISO date-time; the text itself when it does not parse.
KDS_APP_EXPORT QString formatLastBoot(const QString &text);
KDS_APP_EXPORT QString screensText(const QList<merrow::ScreenInfo> &screens);
} // namespace opsText

// One ring card of the health sections: what it shows and its level ("normal", "warning", "critical").
struct KDS_APP_EXPORT MetricCardData
{
    QString title;
    QString value;
    std::optional<QString> subtitle;
    double progress = 0; // clamped to 0..1
    MetricLevel level = MetricLevel::normal;
    std::optional<QString> badge; // the level's default text when none

    QString badgeText() const;
    // The ring's centre: the progress in whole percent, truncated.
    QString ringText() const;
    QVariantMap toVariant() const;
    bool operator==(const MetricCardData &) const = default;
};

KDS_APP_EXPORT QString levelName(MetricLevel level);
// The resource cards (memory, CPU) and the four network cards of a snapshot.
KDS_APP_EXPORT QList<MetricCardData> resourceCards(const merrow::DeviceInfo &device);
KDS_APP_EXPORT QList<MetricCardData> networkCards(const merrow::DeviceInfo &device, bool pending);

// The operations assistant: the device, its resources and network, the folder sizes, the sampler's settings and
// recent samples, and the graphics adapters, from the operations snapshot; refresh, the item trace and the
// diagnostics upload from the title bar.
class KDS_APP_EXPORT OpsAssistantController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title CONSTANT)
    // "loading", "error" or "content"
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)
    // [{icon, label, value}]
    Q_PROPERTY(QVariantList topItems READ topItems NOTIFY topItemsChanged)
    // [{icon, title}] of the seven sections.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    // [{label, value, emphasised}] of the device card's two columns.
    Q_PROPERTY(QVariantList deviceLeft READ deviceLeft NOTIFY changed)
    Q_PROPERTY(QVariantList deviceRight READ deviceRight NOTIFY changed)
    Q_PROPERTY(QVariantList resourceCards READ resourceCardList NOTIFY changed)
    // [{path, tags, detail, level, tinted}]
    Q_PROPERTY(QVariantList disks READ disks NOTIFY changed)
    Q_PROPERTY(QString noDisksText READ noDisksText CONSTANT)
    // The network cards in their two rows: the local and public latency, then the connectivity and address.
    Q_PROPERTY(QVariantList latencyCards READ latencyCards NOTIFY changed)
    Q_PROPERTY(QVariantList linkCards READ linkCards NOTIFY changed)
    // [{label, value}]
    Q_PROPERTY(QVariantList networkRows READ networkRows NOTIFY changed)
    Q_PROPERTY(bool storagePending READ storagePending NOTIFY changed)
    Q_PROPERTY(QString storagePendingText READ storagePendingText CONSTANT)
    // [{title, files, size, hint, accent, children: [{label, size}], detailText}]
    Q_PROPERTY(QVariantList storageCards READ storageCards NOTIFY changed)
    Q_PROPERTY(QString storageTotalLabel READ storageTotalLabel CONSTANT)
    Q_PROPERTY(QString storageTotal READ storageTotal NOTIFY changed)
    // [[{label, value}]] one list per adapter.
    Q_PROPERTY(QVariantList gpus READ gpus NOTIFY changed)
    Q_PROPERTY(QString noGpuText READ noGpuText CONSTANT)
    Q_PROPERTY(QString itemTraceTip READ itemTraceTip CONSTANT)
    Q_PROPERTY(QString uploadTip READ uploadTip CONSTANT)
    Q_PROPERTY(QString refreshTip READ refreshTip CONSTANT)
    Q_PROPERTY(kds::SamplerConfigController *sampler READ sampler CONSTANT)
    Q_PROPERTY(kds::HistoryTrendController *history READ history CONSTANT)

public:
    struct Deps
    {
        ScreenTools tools;
        OpsAssistantNotifier &ops;
        KdsStateNotifier &state;
        merrow::DeviceInfoService &deviceInfo;
        DiagnosticsDialogs &diagnostics;
        SamplerConfigController *sampler; // taken over
        HistoryTrendController *history; // taken over
    };

    explicit OpsAssistantController(Deps deps, QObject *parent = nullptr);
    ~OpsAssistantController() override;

    // The first refresh, after the first frame.
    void start();

    QString title() const { return QStringLiteral("运维助手"); }
    QString body() const;
    bool loading() const { return m_ops.state().isLoading; }
    QString loadingText() const { return QStringLiteral("正在采集设备与运维信息..."); }
    QString errorText() const;
    QString retryText() const;
    QString updatedText() const;
    QVariantList topItems() const;
    QVariantList sections() const;
    QVariantList deviceLeft() const;
    QVariantList deviceRight() const;
    QVariantList resourceCardList() const;
    QVariantList disks() const;
    QString noDisksText() const { return QStringLiteral("暂无可读取的磁盘信息"); }
    QVariantList networkCardList() const;
    QVariantList latencyCards() const { return networkCardList().mid(0, 2); }
    QVariantList linkCards() const { return networkCardList().mid(2, 2); }
    QVariantList networkRows() const;
    bool storagePending() const { return !m_ops.state().storage.has_value(); }
    QString storagePendingText() const { return QStringLiteral("目录大小采集中..."); }
    QVariantList storageCards() const;
    QString storageTotalLabel() const { return QStringLiteral("三类目录合计"); }
    QString storageTotal() const;
    QVariantList gpus() const;
    QString noGpuText() const { return QStringLiteral("当前平台暂未采集到显卡信息"); }
    QString itemTraceTip() const { return QStringLiteral("商品操作追溯"); }
    QString uploadTip() const { return QStringLiteral("上传日志"); }
    QString refreshTip() const { return QStringLiteral("刷新"); }
    SamplerConfigController *sampler() const { return m_sampler; }
    HistoryTrendController *history() const { return m_history; }

    // The device card's eleven rows in order: [label, value, emphasised].
    QVariantList deviceRows() const;
    // The store item of the top bar: "store(user)".
    static QString storeText(const std::optional<StoreInfo> &store);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openItemTrace();
    Q_INVOKABLE void uploadLogs();

Q_SIGNALS:
    void changed();
    void textsChanged();
    void topItemsChanged();

private:
    ScreenTools m_tools;
    OpsAssistantNotifier &m_ops;
    KdsStateNotifier &m_state;
    merrow::DeviceInfoService &m_deviceInfo;
    DiagnosticsDialogs &m_diagnostics;
    SamplerConfigController *m_sampler;
    HistoryTrendController *m_history;
    QVariantList m_shownTop; // the top bar as last told
};

} // namespace kds
