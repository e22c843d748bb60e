#pragma once

#include "core/app_export.h"
#include "records/kds_config.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;

enum class KdsInitStatus { idle, initializing, ready, error };

// The splash screen's progress.
struct KdsInitState
{
    KdsInitStatus status = KdsInitStatus::idle;
    std::optional<QString> message;
    double progress = 0;

    bool operator==(const KdsInitState &) const = default;
};

// Paces the splash screen's progress display. All real start-up work is done before the splash shows,
// so its steps do nothing but move the bar and log how long the phase took; a timer keeps the bar
// creeping between the steps.
class KDS_APP_EXPORT KdsInitNotifier : public QObject
{
    Q_OBJECT
public:
    struct Step
    {
        QString message;
        double progress;
    };
    static const QList<Step> &steps();
    static constexpr qint64 kTickMs = 200;
    static constexpr double kTickStep = 0.015;
    static constexpr double kCreepLimit = 0.98;
    static constexpr qint64 kStepWaitMs = 100;

    // readConfig gives the device configuration (step 3 logs what it holds).
    KdsInitNotifier(merrow::Clock &clock, std::function<KdsConfig()> readConfig, QObject *parent = nullptr);
    KdsInitNotifier(merrow::Clock &clock, KdsConfigNotifier &config, QObject *parent = nullptr);
    ~KdsInitNotifier() override;

    const KdsInitState &state() const { return m_state; }
    void setState(KdsInitState state);
    double animationValue() const { return m_animationValue; }
    bool isAnimating() const;

    // Runs the progress display once; never throws (a failure ends in the error state).
    [[nodiscard]] merrow::Task<void> initialize();
    // The retry button: the whole sequence again.
    [[nodiscard]] merrow::Task<void> reconnect();

Q_SIGNALS:
    void changed();

private:
    void startAnimation();
    void stopAnimation();
    void tick();
    void step(int index);

    merrow::Clock &m_clock;
    std::function<KdsConfig()> m_readConfig;
    KdsInitState m_state;
    double m_animationValue = 0;
    std::unique_ptr<merrow::ClockTimer> m_timer;
    int m_run = 0;
};

} // namespace kds
