/*
 * Replaces real speech and alarm sound in tests: calls are noted in public lists, and outcomes
 * follow the flags and scripts a test has set. Signals and waits run on the clock passed in, so a
 * test decides when they happen by moving that clock.
 */
#include "audio_fakes/fake_tts_engine.h"

#include "merrow/utils/clock.h"

#include <stdexcept>

namespace kdstest {

FakeTtsEngine::FakeTtsEngine(merrow::Clock &clock, QObject *parent)
    : merrow::TtsEngine(parent)
    , m_clock(clock)
{ }

QStringList FakeTtsEngine::spokenTexts() const
{
    QStringList texts;
    for (const Spoken &s : spoken)
        texts.append(s.text);
    return texts;
}

QStringList FakeTtsEngine::voices()
{
    ++voicesCount;
    calls.append(QStringLiteral("voices"));
    if (failVoices)
        throw std::runtime_error("no speech platform");
    return voiceList;
}

void FakeTtsEngine::setVoice(const QString &name, const QString &locale)
{
    calls.append(QStringLiteral("setVoice ") + name + u'|' + locale);
    voiceName = name;
    voiceLocale = locale;
}

void FakeTtsEngine::setLanguage(const QString &lang)
{
    calls.append(QStringLiteral("setLanguage ") + lang);
}

// The call is logged before it can throw, so a refused attempt shows in calls while rate keeps its
// earlier value; setVolume and setPitch work alike.
void FakeTtsEngine::setSpeechRate(double r)
{
    calls.append(QStringLiteral("setRate ") + QString::number(r));
    if (failSettings)
        throw std::runtime_error("rate refused");
    rate = r;
}

void FakeTtsEngine::setVolume(double v)
{
    calls.append(QStringLiteral("setVolume ") + QString::number(v));
    if (failSettings)
        throw std::runtime_error("volume refused");
    volume = v;
}

void FakeTtsEngine::setPitch(double p)
{
    calls.append(QStringLiteral("setPitch ") + QString::number(p));
    if (failSettings)
        throw std::runtime_error("pitch refused");
    pitch = p;
}

bool FakeTtsEngine::isLanguageAvailable(const QString &)
{
    if (language == Language::unanswerable)
        throw std::runtime_error("cannot tell");
    return language == Language::available;
}

void FakeTtsEngine::speak(const QString &text)
{
    // A queued script is used up even when it refuses the text, so the next text gets the next
    // script.
    const Script s = nextScripts.isEmpty() ? script : nextScripts.takeFirst();
    if (s.refuse)
        throw std::runtime_error("engine refused the text");
    spoken.append({text, m_clock.monotonicMs()});
    // The script is captured by copy because this runs after speak has returned. Completion counts
    // from the start: with startAfterMs 200 and completeAfterMs 1000 it comes at 1200.
    const auto complete = [this, s] {
        if (s.completeAfterMs)
            m_clock.singleShot(*s.completeAfterMs, this, [this] { Q_EMIT completed(); });
    };
    // startInsideSpeak wins over startAfterMs. With neither set, no signal follows at all.
    if (s.startInsideSpeak) {
        Q_EMIT started();
        complete();
    } else if (s.startAfterMs) {
        m_clock.singleShot(*s.startAfterMs, this, [this, complete] {
            Q_EMIT started();
            complete();
        });
    }
}

void FakeTtsEngine::stop()
{
    ++stopCount;
    calls.append(QStringLiteral("stop"));
}

merrow::Task<void> FakeAlarmPlayer::play(QString asset)
{
    assets.append(asset);
    if (startDelayMs > 0)
        co_await m_clock.sleep(startDelayMs);
    // Failure comes after the delay, so a failed play leaves its asset in the list but no time in
    // playedAtMs.
    if (fail)
        throw std::runtime_error("no audio device");
    playedAtMs.append(m_clock.monotonicMs());
}

} // namespace kdstest
