/*
 * Drives a progress bar from two sides: a coroutine that jumps through fixed steps and a repeating
 * timer that adds small amounts between them. Both write m_animationValue and publish through
 * setState, which signals only real changes. A run ends as ready or error, and a run counter lets
 * a newer run take over from one still asleep.
 */
#include "engine/session/kds_init_notifier.h"

#include "core/log/log.h"
#include "engine/config/kds_config_notifier.h"
#include "merrow/core/exception_text.h"
#include "merrow/utils/clock.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

const QList<KdsInitNotifier::Step> &KdsInitNotifier::steps()
{
    static const QList<Step> list = {
        {u"正在加载配置..."_s, 0.15},     {u"正在初始化本地存储..."_s, 0.3}, {u"正在采集设备信息..."_s, 0.45},
        {u"正在准备网络服务..."_s, 0.65}, {u"正在加载用户设置..."_s, 0.8},   {u"即将完成..."_s, 0.95},
    };
    return list;
}

KdsInitNotifier::KdsInitNotifier(merrow::Clock &clock, std::function<KdsConfig()> readConfig, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_readConfig(std::move(readConfig))
{ }

// Reads the configuration anew on each run, so a retry sees the current values; config is held by
// reference and must outlive this object.
KdsInitNotifier::KdsInitNotifier(merrow::Clock &clock, KdsConfigNotifier &config, QObject *parent)
    : KdsInitNotifier(
        clock, [&config] { return config.state(); }, parent)
{ }

KdsInitNotifier::~KdsInitNotifier() = default;

void KdsInitNotifier::setState(KdsInitState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

bool KdsInitNotifier::isAnimating() const
{
    return m_timer && m_timer->isActive();
}

void KdsInitNotifier::startAnimation()
{
    m_animationValue = 0.01;
    stopAnimation();
    m_timer = m_clock.createTimer(this);
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this, &KdsInitNotifier::tick);
    m_timer->start(kTickMs);
}

void KdsInitNotifier::stopAnimation()
{
    if (m_timer)
        m_timer->stop();
}

void KdsInitNotifier::tick()
{
    // The bar creeps up to 0.98 at most: 0.97 + 0.015 is clamped to 0.98, and the tick after that
    // stops the timer.
    if (m_animationValue >= kCreepLimit) {
        stopAnimation();
        return;
    }
    m_animationValue = std::clamp(m_animationValue + kTickStep, 0.0, kCreepLimit);
    setState(KdsInitState{KdsInitStatus::initializing, m_state.message, m_animationValue});
}

void KdsInitNotifier::step(int index)
{
    if (index < 0 || index >= steps().size())
        return;
    const Step &s = steps().at(index);
    m_animationValue = s.progress;
    setState(KdsInitState{KdsInitStatus::initializing, s.message, s.progress});
}

merrow::Task<void> KdsInitNotifier::initialize()
{
    QPointer<KdsInitNotifier> self(this);
    // If run 1 sleeps while a retry raises m_run to 2, it wakes, finds 1 != 2 and leaves without
    // touching the timer or state that run 2 now uses.
    const int run = ++m_run;
    Log::info(u"[INIT] 开始初始化"_s);
    const qint64 started = m_clock.monotonicMs();
    startAnimation();
    // A later run (the retry) or the holder going away ends this one.
    auto superseded = [&] { return !self || run != m_run; };
    try {
        const KdsConfig config = m_readConfig();
        Log::info(u"[INIT] 配置加载完成"_s,
                  Json{{"savedIP", config.savedIp.isEmpty() ? u"(空)"_s : config.savedIp},
                       {"sysModelType", toCode(config.sysModelType)}});
        // The first two steps pass without a wait; the other four follow a 100 ms sleep each, so a
        // run takes at least about 400 ms.
        step(0);
        step(1);
        for (int next = 2; next < steps().size(); ++next) {
            co_await m_clock.sleep(kStepWaitMs);
            if (superseded())
                co_return;
            step(next);
        }
        // Must come before the final state, or a later tick would publish initializing again.
        stopAnimation();
        Log::info(u"[INIT] 初始化完成"_s, Json{{"耗时(ms)", m_clock.monotonicMs() - started}});
        setState(KdsInitState{KdsInitStatus::ready, u"初始化完成"_s, 1.0});
    } catch (...) {
        const QString error = merrow::exceptionText(std::current_exception());
        if (superseded())
            co_return;
        stopAnimation();
        Log::error(u"[INIT] 初始化失败"_s, Json{{"error", error}});
        // Only the published progress falls to 0; m_animationValue keeps its last value until the
        // next run resets it.
        setState(KdsInitState{KdsInitStatus::error, u"初始化失败: "_s + error, 0});
    }
}

merrow::Task<void> KdsInitNotifier::reconnect()
{
    co_await initialize();
}

} // namespace kds
