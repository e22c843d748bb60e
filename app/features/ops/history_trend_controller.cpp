/*
 * Turns the recent metric samples into the figures, lines and chart points of the history card.
 * reload() fetches the list through the sampler's DAO, replaces m_samples and emits changed(); the
 * getters then compute everything anew from that list, so no derived value has to be kept in step.
 * The span, the listed rows and the chart all rely on the list being newest first. view() decides
 * what shows: loading comes before an error, and an error before empty or content.
 */
#include "features/ops/history_trend_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "engine/ops/metric_sampler.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Takes a percentage, not a fraction, and rounds to a whole number: 69.6312 gives "70%".
QString percentText(double v)
{
    return QString::number(v, 'f', 0) + u'%';
}

// A sampled share to a tenth, without a trailing ".0": the sampler stores the raw reading (69.6312).
QString tenthsPercentText(double v)
{
    // Rounding before formatting is what drops the ".0": 69.6312 becomes 69.6, while 40.02 becomes
    // 40 and prints as "40%".
    return QString::number(std::round(v * 10) / 10) + u'%';
}

// Memory figures: critical from 90 %, warning from 75 %.
QString memLevel(double v)
{
    return v >= 90 ? u"critical"_s : v >= 75 ? u"warning"_s : u"normal"_s;
}

QVariantMap tile(const QString &label, const QString &value, const QString &level)
{
    return QVariantMap{{u"label"_s, label}, {u"value"_s, value}, {u"level"_s, level}};
}

} // namespace

HistoryStats HistoryStats::of(const QList<MetricSample> &samples)
{
    HistoryStats s;
    s.count = int(samples.size());
    if (samples.isEmpty())
        return s;
    // Newest minus oldest in milliseconds, cut to whole minutes: 119999 ms gives 1, and a single
    // sample gives 0.
    s.spanMinutes = (samples.constFirst().sampleTime - samples.constLast().sampleTime) / 60000;
    double memSum = 0;
    // Counts only the samples that have a memory reading, so gaps do not pull the mean down: 60,
    // none and 80 give 70.
    int memCount = 0;
    double cpuPeak = 0;
    double netPeak = 0;
    for (const MetricSample &sample : samples) {
        if (sample.memPercent) {
            s.memPeak = std::max(s.memPeak, *sample.memPercent);
            memSum += *sample.memPercent;
            ++memCount;
        }
        if (sample.cpuPercent)
            cpuPeak = std::max(cpuPeak, *sample.cpuPercent);
        if (sample.netLatencyMs)
            netPeak = std::max(netPeak, *sample.netLatencyMs);
    }
    s.memMean = memCount > 0 ? memSum / memCount : 0;
    // A peak still at 0 stays unset, so stats() shows "N/A" for it instead of a zero.
    if (cpuPeak > 0)
        s.cpuPeak = cpuPeak;
    if (netPeak > 0)
        s.netPeak = netPeak;
    return s;
}

HistoryTrendController::HistoryTrendController(MetricSamplerController &sampler, ScreenTools tools, QObject *parent)
    : QObject(parent)
    , m_sampler(sampler)
    , m_tools(std::move(tools))
{
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, &HistoryTrendController::changed);
}

QString HistoryTrendController::view() const
{
    if (m_loading)
        return u"loading"_s;
    if (m_error)
        return u"error"_s;
    return m_samples.isEmpty() ? u"empty"_s : u"content"_s;
}

QString HistoryTrendController::emptyText() const
{
    return m_tools.texts.current().text(tk::no_sampling_data);
}

QString HistoryTrendController::hintText() const
{
    return m_tools.texts.current().text(tk::enable_sampling_hint);
}

QString HistoryTrendController::refreshText() const
{
    return m_tools.texts.current().text(tk::refresh);
}

QString HistoryTrendController::formatSpan(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + u" 分钟"_s;
    const qint64 h = minutes / 60;
    const qint64 r = minutes % 60;
    if (r == 0)
        return QString::number(h) + u" 小时"_s;
    return QString::number(h) + u" 小时 "_s + QString::number(r) + u" 分"_s;
}

QString HistoryTrendController::heading() const
{
    const HistoryStats s = HistoryStats::of(m_samples);
    return u"最近 "_s + QString::number(s.count) + u" 条 · 跨度 "_s + formatSpan(s.spanMinutes);
}

QVariantList HistoryTrendController::stats() const
{
    const HistoryStats s = HistoryStats::of(m_samples);
    // Levels are judged on the unrounded figures. Processor load and latency have no warning step:
    // exactly 85 % or 200 ms is still normal, and anything above is critical.
    return {tile(u"内存峰值"_s, percentText(s.memPeak), memLevel(s.memPeak)),
            tile(u"内存均值"_s, percentText(s.memMean), memLevel(s.memMean)),
            tile(u"CPU 峰值"_s, s.cpuPeak ? percentText(*s.cpuPeak) : u"N/A"_s,
                 s.cpuPeak && *s.cpuPeak > 85 ? u"critical"_s : u"normal"_s),
            tile(u"网络峰值"_s, s.netPeak ? QString::number(*s.netPeak, 'f', 0) + u"ms"_s : u"N/A"_s,
                 s.netPeak && *s.netPeak > 200 ? u"critical"_s : u"normal"_s)};
}

QString HistoryTrendController::sampleValues(const MetricSample &s)
{
    // A reading that is absent keeps its place as the name and a dash, so each line has four
    // parts. The formatted text is built before the call, which is why the callers test the
    // optional themselves before reading it.
    auto part = [](const QString &name, const std::optional<double> &v, const QString &formatted) {
        return v ? QString(name + u' ' + formatted) : QString(name + u" -"_s);
    };
    return QStringList{
        part(u"内存"_s, s.memPercent, s.memPercent ? percentText(*s.memPercent) : QString()),
        part(u"CPU"_s, s.cpuPercent, s.cpuPercent ? tenthsPercentText(*s.cpuPercent) : QString()),
        part(u"磁盘"_s, s.diskPercent, s.diskPercent ? tenthsPercentText(*s.diskPercent) : QString()),
        part(u"网"_s, s.netLatencyMs, s.netLatencyMs ? QString::number(*s.netLatencyMs, 'f', 0) + u"ms"_s : QString())}
        .join(u" · "_s);
}

QVariantList HistoryTrendController::rows() const
{
    QVariantList out;
    for (int i = 0; i < std::min<int>(listedRows, int(m_samples.size())); ++i) {
        const MetricSample &s = m_samples.at(i);
        // Any period other than "peak" gets the second badge.
        const bool peak = s.period == u"peak"_s;
        out.append(
            QVariantMap{{u"peak"_s, peak},
                        {u"badge"_s, peak ? u"峰"_s : u"谷"_s},
                        {u"time"_s, QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(s.sampleTime), u"HH:mm"_s)},
                        {u"values"_s, sampleValues(s)}});
    }
    return out;
}

// The member pointer picks the reading, so one walk serves both series. Places are measured over
// the whole list, including samples without this reading, which keeps the two series on the same
// time axis.
QVariantList HistoryTrendController::pointsOf(std::optional<double> MetricSample::*field) const
{
    QVariantList points;
    if (m_samples.size() < 2)
        return points;
    // Oldest on the left: the list is newest first. x is the sample's place in time across the span.
    const double first = double(m_samples.constLast().sampleTime);
    // At least 1, so samples that share one time do not divide by zero.
    const double span = std::max(1.0, double(m_samples.constFirst().sampleTime) - first);
    for (auto it = m_samples.crbegin(); it != m_samples.crend(); ++it) {
        const std::optional<double> v = (*it).*field;
        // An absent reading leaves no point, rather than a false drop to 0 %.
        if (!v)
            continue;
        // y is turned over because the origin is at the top: 25 % gives 0.75, and readings outside
        // 0 to 100 are held at the edge.
        points.append(QPointF((double(it->sampleTime) - first) / span, 1 - std::clamp(*v / 100, 0.0, 1.0)));
    }
    return points;
}

QVariantList HistoryTrendController::memPoints() const
{
    return pointsOf(&MetricSample::memPercent);
}

QVariantList HistoryTrendController::cpuPoints() const
{
    return pointsOf(&MetricSample::cpuPercent);
}

bool HistoryTrendController::hasChart() const
{
    return memPoints().size() >= 2 || cpuPoints().size() >= 2;
}

void HistoryTrendController::load()
{
    merrow::runDetached(reload(), m_tools.errors);
}

merrow::Task<void> HistoryTrendController::reload()
{
    // One load at a time: the card shows its spinner instead of its buttons meanwhile.
    if (m_inFlight)
        co_return;
    QPointer<HistoryTrendController> self(this);
    // Kept apart from m_loading, which is true from construction so that the card opens as
    // loading; testing that flag above would stop the first load.
    m_inFlight = true;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QString> error;
    QList<MetricSample> samples;
    try {
        const std::shared_ptr<MetricSampleDao> dao = m_sampler.dao();
        // Thrown so that an absent table takes the same path to the error view as a failed query.
        if (!dao)
            throw std::runtime_error("采样数据表尚未打开");
        samples = co_await dao->queryRecent();
    } catch (...) {
        error = merrow::exceptionText(std::current_exception());
    }
    // Placed after the try so that it covers both outcomes; until here the results live in locals
    // only.
    if (!self)
        co_return;
    // After a failure this list is empty, so older samples do not outlive a failed refresh.
    m_samples = std::move(samples);
    m_error = std::move(error);
    m_loading = false;
    m_inFlight = false;
    Q_EMIT changed();
}

} // namespace kds
