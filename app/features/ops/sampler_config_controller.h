#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "records/metric_sampler_config.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace merrow {
class Clock;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;
class MetricSamplerController;

// The sampler settings card: on or off, the peak periods and the two intervals, where the settings came from
// and when the next sample is due. Every accepted edit is saved into the device configuration at once; a save
// that fails is shown.
class KDS_APP_EXPORT SamplerConfigController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operations screen")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(bool fromServer READ fromServer NOTIFY changed)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY changed)
    Q_PROPERTY(QString switchTitle READ switchTitle CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString peakTitle READ peakTitle CONSTANT)
    Q_PROPERTY(QString addText READ addText NOTIFY changed)
    // [{start, end}] in order.
    Q_PROPERTY(QVariantList peaks READ peaks NOTIFY changed)
    Q_PROPERTY(bool removable READ removable NOTIFY changed)
    Q_PROPERTY(QString peakIntervalLabel READ peakIntervalLabel CONSTANT)
    Q_PROPERTY(QString offpeakIntervalLabel READ offpeakIntervalLabel CONSTANT)
    Q_PROPERTY(int peakInterval READ peakInterval NOTIFY changed)
    Q_PROPERTY(int offpeakInterval READ offpeakInterval NOTIFY changed)
    Q_PROPERTY(QString nextText READ nextText NOTIFY changed)

public:
    SamplerConfigController(MetricSamplerController &sampler, KdsConfigNotifier &config, merrow::Clock &clock,
                            ScreenTools tools, QObject *parent = nullptr);

    QString heading() const { return QStringLiteral("定时采样"); }
    bool fromServer() const;
    QString sourceText() const;
    QString switchTitle() const { return QStringLiteral("启用定时采样"); }
    bool enabled() const;
    QString subtitle() const;
    QString peakTitle() const { return QStringLiteral("高峰时段"); }
    QString addText() const;
    QVariantList peaks() const;
    bool removable() const;
    QString peakIntervalLabel() const { return QStringLiteral("高峰采集间隔（分钟）"); }
    QString offpeakIntervalLabel() const { return QStringLiteral("低谷采集间隔（分钟）"); }
    int peakInterval() const;
    int offpeakInterval() const;
    QString nextText() const;

    // "45 秒", "2 分 5 秒"
    static QString formatDuration(qint64 seconds);

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void addPeak();
    Q_INVOKABLE void removePeak(int index);
    Q_INVOKABLE void setPeakStart(int index, const QString &text);
    Q_INVOKABLE void setPeakEnd(int index, const QString &text);
    // Whole numbers above 0 only; anything else is ignored.
    Q_INVOKABLE void setPeakInterval(const QString &text);
    Q_INVOKABLE void setOffpeakInterval(const QString &text);

Q_SIGNALS:
    void changed();

private:
    const MetricSamplerConfig &config() const;
    void save(const MetricSamplerConfig &next);
    static std::optional<qint64> positiveMinutes(const QString &text);

    MetricSamplerController &m_sampler;
    KdsConfigNotifier &m_config;
    merrow::Clock &m_clock;
    ScreenTools m_tools;
};

} // namespace kds
