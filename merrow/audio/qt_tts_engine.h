#pragma once

#include "merrow/audio/tts_engine.h"

#include <QLocale>
#include <QVoice>
#include <optional>

class QTextToSpeech;

namespace merrow {

// The speech engine through Qt TextToSpeech (SAPI/WinRT on Windows, speech-dispatcher on Linux). Its
// voices are those that speak the configured language, as "locale - name" texts (a bare name when the
// platform gives the voice no locale Qt knows). The platform engine is made at the first call, so that
// making this object never waits for a speech server.
class QtTtsEngine final : public TtsEngine
{
    Q_OBJECT
public:
    // The platform's default engine unless one is named.
    explicit QtTtsEngine(QString engineName = QString(), QObject *parent = nullptr);
    ~QtTtsEngine() override;

    QStringList voices() override;
    void setVoice(const QString &name, const QString &locale) override;
    void setLanguage(const QString &language) override;
    void setSpeechRate(double rate) override;
    void setVolume(double volume) override;
    void setPitch(double pitch) override;
    bool isLanguageAvailable(const QString &language) override;
    void speak(const QString &text) override;
    void stop() override;

    // Qt's scales run -1..1 with 0 as normal: rate 0.5 (the normal pace here) is 0, 0.1 about -0.8 and 2.0
    // the fastest; pitch 1.0 is 0.
    static double qtRate(double rate);
    static double qtPitch(double pitch);

private:
    struct Voice
    {
        QString text;
        QLocale locale;
        QVoice voice;
    };
    QTextToSpeech &engine();
    QList<Voice> voicesFor(const QLocale &language);
    void onStateChanged(int state);

    QString m_engineName;
    QTextToSpeech *m_tts = nullptr;
    QLocale m_language = QLocale(QLocale::Chinese, QLocale::China);
    std::optional<Voice> m_chosen;
    bool m_speaking = false;
};

} // namespace merrow
