#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace merrow {

// The platform's text-to-speech engine as the speech service drives it: a voice list, the speech settings,
// speak and stop, and start, completion and error events. Any operation may throw std::exception when the
// platform cannot do it. Events arrive on the UI thread and carry no identity of the text they belong to.
class TtsEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TtsEngine() override = default;

    // Every voice as a text, in the engine's order.
    virtual QStringList voices() = 0;
    virtual void setVoice(const QString &name, const QString &locale) = 0;
    // A BCP 47 tag such as "zh-CN".
    virtual void setLanguage(const QString &language) = 0;
    // The service's scales: rate 0.1..2.0 with 0.5 as the normal pace, volume 0..1, pitch 1.0 as normal.
    virtual void setSpeechRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual bool isLanguageAvailable(const QString &language) = 0;
    // Accepts the text (speech starts later, reported by started()), or throws.
    virtual void speak(const QString &text) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void started();
    void completed();
    void errorOccurred(const QString &message);
};

} // namespace merrow
