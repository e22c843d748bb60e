/*
 * Shows the metric sampler's settings and takes edits to them. Values are read from the sampler's
 * state, while edits go to the configuration notifier, so an edit appears only once the sampler
 * reports its change. Each setter drops invalid or unchanged input, builds a full copy of the
 * settings with one part replaced and hands it to save(). The rows of peak periods are addressed
 * by their place in the list, which is the order peaks() returns.
 */
#include "features/ops/sampler_config_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/metric_sampler.h"
#include "features/shared/notices/config_save_notice.h"
#include "merrow/core/awaitables.h"
#include "merrow/utils/clock.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kds {

SamplerConfigController::SamplerConfigController(MetricSamplerController &sampler, KdsConfigNotifier &config,
                                                 merrow::Clock &clock, ScreenTools tools, QObject *parent)
    : QObject(parent)
    , m_sampler(sampler)
    , m_config(config)
    , m_clock(clock)
    , m_tools(std::move(tools))
{
    // No copy of the settings is kept here, so passing the signal on is enough for the getters to
    // return the new values.
    connect(&m_sampler, &MetricSamplerController::changed, this, &SamplerConfigController::changed);
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, &SamplerConfigController::changed);
}

const MetricSamplerConfig &SamplerConfigController::config() const
{
    return m_sampler.state();
}

bool SamplerConfigController::fromServer() const
{
    return config().source == SamplerSource::server;
}

QString SamplerConfigController::sourceText() const
{
    return fromServer() ? u"服务端下发"_s : u"本地配置"_s;
}

bool SamplerConfigController::enabled() const
{
    return config().enabled;
}

QString SamplerConfigController::subtitle() const
{
    if (!enabled())
        return u"关闭后不采集历史数据"_s;
    // The time is read once, so the period's name and its interval cannot fall on different sides
    // of a period boundary.
    const QTime now = m_clock.now().time();
    return u"当前："_s + (config().isPeakNow(now) ? u"高峰时段"_s : u"低谷时段"_s) + u" · 每 "_s
        + QString::number(MetricSamplerController::intervalMinAt(config(), now)) + u" 分钟"_s;
}

QString SamplerConfigController::addText() const
{
    return m_tools.texts.current().text(tk::add);
}

QVariantList SamplerConfigController::peaks() const
{
    // The order is kept, as a row's position is the index that removePeak(), setPeakStart() and
    // setPeakEnd() expect.
    QVariantList out;
    for (const PeakTimeRange &range : config().peakPeriods)
        out.append(QVariantMap{{u"start"_s, range.start}, {u"end"_s, range.end}});
    return out;
}

bool SamplerConfigController::removable() const
{
    // The same limit as in removePeak(): with one period left, it can be edited but not removed.
    return config().peakPeriods.size() >= 2;
}

int SamplerConfigController::peakInterval() const
{
    // Clamped before narrowing, so an oversized stored value such as 3000000000 shows as
    // 2147483647 and does not wrap to a negative number.
    return int(std::clamp<qint64>(config().peakIntervalMin, INT_MIN, INT_MAX));
}

int SamplerConfigController::offpeakInterval() const
{
    return int(std::clamp<qint64>(config().offpeakIntervalMin, INT_MIN, INT_MAX));
}

QString SamplerConfigController::formatDuration(qint64 seconds)
{
    // 59 gives "59 秒", 60 gives "1 分 0 秒" and 125 gives "2 分 5 秒". There is no hour step: 3600
    // reads "60 分 0 秒".
    if (seconds < 60)
        return QString::number(seconds) + u" 秒"_s;
    return QString::number(seconds / 60) + u" 分 "_s + QString::number(seconds % 60) + u" 秒"_s;
}

QString SamplerConfigController::nextText() const
{
    // Without a next time, a waiting text stands in for the countdown.
    const std::optional<qint64> next = m_sampler.secondsToNext();
    return next ? u"下次采集："_s + formatDuration(*next) : u"调度中…"_s;
}

void SamplerConfigController::save(const MetricSamplerConfig &next)
{
    // Kept as it reads back from its stored text, so the source badge says the same before and after a restart.
    const MetricSamplerConfig stored = next.asStored();
    // The edit captures the settings by value, so it does not depend on this function's local
    // variable. Only the sampler's part of the configuration is replaced. The save runs detached,
    // with the dialogs and a message key passed along for a failure.
    merrow::runDetached(awaitConfigSave(m_config.edit([stored](KdsConfig &c) { c.metricSampler = stored; }),
                                        m_tools.dialogs, m_tools.texts, tk::config_save_failed),
                        m_tools.errors);
}

std::optional<qint64> SamplerConfigController::positiveMinutes(const QString &text)
{
    // " 15 " gives 15; an empty text, "1.5", "0", "-3" or a number too large for 64 bits gives
    // nothing, and the setters then leave the settings alone.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

void SamplerConfigController::setEnabled(bool on)
{
    // A control that reports back the value it was just given causes no save. The four places of
    // copyWith() are the switch, the periods, the peak minutes and the off-peak minutes.
    if (on != enabled())
        save(config().copyWith(on, std::nullopt, std::nullopt, std::nullopt));
}

void SamplerConfigController::addPeak()
{
    // Works on a copy of the list, since config() is read-only. The new row starts with fixed
    // times and is saved at once; it is adjusted afterwards through setPeakStart() and
    // setPeakEnd().
    QList<PeakTimeRange> periods = config().peakPeriods;
    periods.append(PeakTimeRange{u"18:00"_s, u"21:00"_s});
    save(config().copyWith(std::nullopt, periods, std::nullopt, std::nullopt));
}

void SamplerConfigController::removePeak(int index)
{
    QList<PeakTimeRange> periods = config().peakPeriods;
    // The list never empties through the card.
    if (periods.size() < 2 || index < 0 || index >= periods.size())
        return;
    // Later rows move up by one, so indexes taken before the removal no longer fit.
    periods.removeAt(index);
    save(config().copyWith(std::nullopt, periods, std::nullopt, std::nullopt));
}

void SamplerConfigController::setPeakStart(int index, const QString &text)
{
    QList<PeakTimeRange> periods = config().peakPeriods;
    if (index < 0 || index >= periods.size() || periods.at(index).start == text)
        return;
    // Writing detaches the copied list, so the sampler's own state stays as it was until the save
    // comes through.
    periods[index].start = text;
    save(config().copyWith(std::nullopt, periods, std::nullopt, std::nullopt));
}

void SamplerConfigController::setPeakEnd(int index, const QString &text)
{
    QList<PeakTimeRange> periods = config().peakPeriods;
    if (index < 0 || index >= periods.size() || periods.at(index).end == text)
        return;
    periods[index].end = text;
    save(config().copyWith(std::nullopt, periods, std::nullopt, std::nullopt));
}

void SamplerConfigController::setPeakInterval(const QString &text)
{
    // Compared with the full 64-bit setting, not with the clamped value peakInterval() returns.
    if (const std::optional<qint64> n = positiveMinutes(text); n && *n != config().peakIntervalMin)
        save(config().copyWith(std::nullopt, std::nullopt, *n, std::nullopt));
}

void SamplerConfigController::setOffpeakInterval(const QString &text)
{
    if (const std::optional<qint64> n = positiveMinutes(text); n && *n != config().offpeakIntervalMin)
        save(config().copyWith(std::nullopt, std::nullopt, std::nullopt, *n));
}

} // namespace kds
