#pragma once

#include <QString>
#include <optional>

namespace merrow {

// The speech settings the service sends to the engine.
struct TtsConfig
{
    QString language = QStringLiteral("zh-CN");
    double speechRate = 0.5;
    double volume = 1.0;
    double pitch = 1.0;

    // A new rate and, when given, a new volume; language and pitch are carried over.
    TtsConfig copyWith(double newRate, std::optional<double> newVolume = std::nullopt) const
    {
        TtsConfig next = *this;
        next.speechRate = newRate;
        if (newVolume)
            next.volume = *newVolume;
        return next;
    }
    bool operator==(const TtsConfig &) const = default;
};

} // namespace merrow
