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

    // A voice as the platform lists it: its name and its locale (C when the platform gives none Qt knows).
    struct VoiceListing
    {
        QString name;
        QLocale locale;
    };
    // The voices that speak this language, best first, as indexes into voices: those whose locale is of
    // the language (its territory first), then those without a locale whose name begins with the
    // language's name; within each, plain voices before variants ("+"), the language's main spoken form
    // first, and voices that read Latin letters by English rules last for any other language.
    static QList<qsizetype> rankVoices(const QList<VoiceListing> &voices, const QLocale &language);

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
