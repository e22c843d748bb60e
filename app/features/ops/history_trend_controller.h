#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "records/metric_sample.h"

#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class MetricSamplerController;

// The figures of the history card over the loaded samples (newest first, at most 100).
struct KDS_APP_EXPORT HistoryStats
{
    int count = 0;
    qint64 spanMinutes = 0;
    double memPeak = 0;
    double memMean = 0;
    std::optional<double> cpuPeak; // none when no sample has a load above 0
    std::optional<double> netPeak; // none when no sample has a latency above 0

    static HistoryStats of(const QList<MetricSample> &samples);
};

// The history trend card: counts and span of the recent samples, peak and mean figures, a chart of memory
// and processor use over them, and the eight newest as lines. It loads when made and on its refresh buttons;
// a failed load shows its error with a refresh button.
class KDS_APP_EXPORT HistoryTrendController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operations screen")
    // "loading", "error", "empty" or "content"
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QString refreshText READ refreshText NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    // [{label, value, level}] with level "normal", "warning" or "critical".
    Q_PROPERTY(QVariantList stats READ stats NOTIFY changed)
    Q_PROPERTY(QString recentTitle READ recentTitle CONSTANT)
    // [{peak, badge, time, values}] of the eight newest.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // Points of the chart, oldest to newest, in a unit square with its origin top left: x across the span,
    // y down from 100 %.
    Q_PROPERTY(QVariantList memPoints READ memPoints NOTIFY changed)
    Q_PROPERTY(QVariantList cpuPoints READ cpuPoints NOTIFY changed)
    // A series of two points or more: the chart is left out while it would be an empty frame.
    Q_PROPERTY(bool hasChart READ hasChart NOTIFY changed)
    Q_PROPERTY(QString memLegend READ memLegend CONSTANT)
    Q_PROPERTY(QString cpuLegend READ cpuLegend CONSTANT)

public:
    static constexpr int listedRows = 8;

    HistoryTrendController(MetricSamplerController &sampler, ScreenTools tools, QObject *parent = nullptr);

    QString view() const;
    QString errorText() const { return m_error.value_or(QString()); }
    QString emptyText() const;
    QString hintText() const;
    QString refreshText() const;
    QString heading() const;
    QVariantList stats() const;
    QString recentTitle() const { return QStringLiteral("最近采样"); }
    QVariantList rows() const;
    QVariantList memPoints() const;
    QVariantList cpuPoints() const;
    bool hasChart() const;
    QString memLegend() const { return QStringLiteral("内存"); }
    QString cpuLegend() const { return QStringLiteral("CPU"); }
    const QList<MetricSample> &samples() const { return m_samples; }
    bool isLoading() const { return m_loading; }

    // "45 分钟", "1 小时 30 分", "2 小时"
    static QString formatSpan(qint64 minutes);
    // The line of one sample: "内存 62% · CPU 12.5% · 磁盘 40.2% · 网 3ms" (processor and disk to a tenth).
    static QString sampleValues(const MetricSample &sample);

    Q_INVOKABLE void load();
    [[nodiscard]] merrow::Task<void> reload();

Q_SIGNALS:
    void changed();

private:
    QVariantList pointsOf(std::optional<double> MetricSample::*field) const;

    MetricSamplerController &m_sampler;
    ScreenTools m_tools;
    QList<MetricSample> m_samples;
    bool m_loading = true;
    bool m_inFlight = false;
    std::optional<QString> m_error;
};

} // namespace kds
