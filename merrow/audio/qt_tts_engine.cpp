/*
 * Drives Qt TextToSpeech as a speech engine and chooses voices for a language. Calls reach the
 * platform through engine(), which creates it on first use, tests it and throws when it is
 * unusable. voicesFor collects the voices locale by locale and has rankVoices order them; voices,
 * setVoice, setLanguage and isLanguageAvailable build on that list. Qt's state changes become
 * started and completed events. A chosen voice lasts until another is chosen or a dead speech
 * server forces a new engine.
 */
#include "merrow/audio/qt_tts_engine.h"

#include <QDir>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTextToSpeech>
#include <algorithm>
#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace merrow {

namespace {

// The " - " here is what parseVoiceText splits at, and the tag is the one setVoice compares: a
// British voice Anna becomes "en-GB - Anna".
QString voiceText(const QLocale &locale, const QString &name)
{
    if (locale == QLocale::c())
        return name;
    return locale.bcp47Name() + u" - "_s + name;
}

// The word that names the main spoken form of a language in speech-dispatcher's voice names, for languages
// whose voices Qt can give no locale (espeak-ng's Mandarin among them).
QString preferredNameWord(const QLocale &language)
{
    if (language.language() == QLocale::Chinese)
        return u"Mandarin"_s;
    // No preferred word: rankVoices then counts each voice as the main form.
    return QString();
}

// Whether speech-dispatcher still takes connections at the address its client library uses
// (SPEECHD_ADDRESS, else the socket under the runtime folder). An address of another form is not checked.
bool speechServerAnswers()
{
    // The check blocks the calling thread for up to this long.
    constexpr int limitMs = 1000;
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    const QStringList parts = address.split(u':');
    if (address.isEmpty() || (parts.first() == u"unix_socket"_s)) {
        // Rejoined because a path may itself hold colons: "unix_socket:/run/a:b" gives "/run/a:b".
        // An unset address, or one without a path, leaves this empty and leads to the default
        // socket.
        QString path = parts.size() > 1 ? parts.mid(1).join(u':') : QString();
        if (path.isEmpty()) {
            const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
            path = runtime.isEmpty() ? QDir::homePath() + u"/.cache/speech-dispatcher/speechd.sock"_s
                                     : runtime + u"/speech-dispatcher/speechd.sock"_s;
        }
        QLocalSocket socket;
        socket.connectToServer(path);
        return socket.waitForConnected(limitMs);
    }
    if (parts.first() == u"inet_socket"_s && parts.size() >= 2) {
        QTcpSocket socket;
        socket.connectToHost(parts.at(1), parts.size() > 2 ? parts.at(2).toUShort() : quint16(6560));
        return socket.waitForConnected(limitMs);
    }
    return true;
}

} // namespace

QtTtsEngine::QtTtsEngine(QString engineName, QObject *parent)
    : TtsEngine(parent)
    , m_engineName(std::move(engineName))
{ }

QtTtsEngine::~QtTtsEngine() = default;

QTextToSpeech &QtTtsEngine::engine()
{
    // Made on the thread of the first call, so the owner must move this object to its final thread
    // before calling it.
    if (!m_tts) {
        m_tts = m_engineName.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(m_engineName, this);
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) { onStateChanged(s); });
        connect(m_tts, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason, const QString &message) { Q_EMIT errorOccurred(message); });
    }
    if (m_tts->state() == QTextToSpeech::Error && m_tts->errorReason() == QTextToSpeech::ErrorReason::Initialization)
        throw std::runtime_error(m_tts->errorString().toStdString());
    // speech-dispatcher's client library crashes on a setting sent over a connection whose server has died,
    // and Qt's engine does not notice the death: the engine is checked first and made again once the server
    // is back (the library starts one when none runs).
    if (m_tts->engine() == u"speechd"_s && !speechServerAnswers()) {
        // The chosen voice belonged to the deleted engine. Clearing the speaking flag sends no
        // completed event for a text cut off here. This call still fails; the next one makes a new
        // engine.
        delete m_tts;
        m_tts = nullptr;
        m_chosen.reset();
        m_speaking = false;
        throw std::runtime_error("the speech server is gone");
    }
    return *m_tts;
}

void QtTtsEngine::onStateChanged(int state)
{
    // The flag pairs the events: Speaking, Paused, Speaking, Ready gives one started and one
    // completed. An error while speaking also counts as completed.
    if (state == QTextToSpeech::Speaking && !m_speaking) {
        m_speaking = true;
        Q_EMIT started();
    } else if (state != QTextToSpeech::Speaking && state != QTextToSpeech::Paused && m_speaking) {
        m_speaking = false;
        Q_EMIT completed();
    }
}

QList<qsizetype> QtTtsEngine::rankVoices(const QList<VoiceListing> &voices, const QLocale &language)
{
    const QString languageName = QLocale::languageToString(language.language());
    const QString preferred = preferredNameWord(language);
    const bool english = language.language() == QLocale::English;
    // The language a bare name gives: what stands before its first bracket ("Chinese (Mandarin, ...)",
    // espeak-ng's "Chinese_(Mandarin,_...)"). A language merely named inside the brackets does not count:
    // "Chinese (Mandarin, latin as English)" is no English voice.
    const auto nameLanguage = [](const QString &name) {
        // "Chinese_(Mandarin,_latin_as_English)+x" loses the part from "+", then from "(", and
        // "Chinese_" becomes "Chinese".
        QString head = name.section(u'+', 0, 0).section(u'(', 0, 0);
        head.replace(u'_', u' ');
        return head.trimmed();
    };
    struct Ranked
    {
        qsizetype index;
        // Group, variant, not the main form, English letters; compared from left to right, lower
        // first.
        std::array<int, 4> key;
    };
    QList<Ranked> ranked;
    for (qsizetype i = 0; i < voices.size(); ++i) {
        const VoiceListing &v = voices.at(i);
        int group;
        if (v.locale != QLocale::c() && v.locale.language() == language.language())
            group = v.locale.territory() == language.territory() ? 0 : 1;
        else if (v.locale == QLocale::c() && nameLanguage(v.name).compare(languageName, Qt::CaseInsensitive) == 0)
            group = 2;
        else
            continue;
        const bool variant = v.name.contains(u'+');
        const bool mainForm = preferred.isEmpty() || v.name.contains(preferred, Qt::CaseInsensitive);
        QString spaced = v.name;
        spaced.replace(u'_', u' ');
        const bool englishLetters = !english && spaced.contains(u"as English"_s, Qt::CaseInsensitive);
        // For Chinese without a locale, "Chinese (Mandarin)" gets {2,0,0,0}, "Chinese (Mandarin,
        // latin as English)" {2,0,0,1}, "Chinese (Cantonese)" {2,0,1,0} and "Chinese (Mandarin)+x"
        // {2,1,0,0}, which is also their final order.
        ranked.append(Ranked{i, {group, int(variant), int(!mainForm), int(englishLetters)}});
    }
    // Stable, so voices with equal keys keep the platform's order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.key < b.key; });
    QList<qsizetype> order;
    for (const Ranked &r : std::as_const(ranked))
        order.append(r.index);
    return order;
}

// Qt lists voices for its current locale only, so the locale is switched for each listing, and the
// previous locale and voice are put back afterwards.
QList<QtTtsEngine::Voice> QtTtsEngine::voicesFor(const QLocale &language)
{
    QTextToSpeech &tts = engine();
    const QLocale savedLocale = tts.locale();
    const QVoice savedVoice = tts.voice();
    QList<Voice> listed;
    QList<VoiceListing> listings;
    for (const QLocale &locale : tts.availableLocales()) {
        // Voices without a locale pass through here, as rankVoices judges them by name.
        if (locale != QLocale::c() && locale.language() != language.language())
            continue;
        if (tts.locale() != locale)
            tts.setLocale(locale);
        for (const QVoice &voice : tts.availableVoices()) {
            // Both lists grow together, so the indexes from rankVoices fit listed as well.
            listed.append(Voice{voiceText(locale, voice.name()), locale, voice});
            listings.append(VoiceListing{voice.name(), locale});
        }
    }
    if (tts.locale() != savedLocale)
        tts.setLocale(savedLocale);
    // After the locale, because setting a locale replaces the voice.
    if (!(tts.voice() == savedVoice))
        tts.setVoice(savedVoice);

    QList<Voice> all;
    QStringList seen;
    for (const qsizetype i : rankVoices(listings, language)) {
        // Callers identify a voice by its text, so of two equal texts only the better ranked one
        // is kept.
        if (seen.contains(listed.at(i).text))
            continue;
        seen.append(listed.at(i).text);
        all.append(listed.at(i));
    }
    return all;
}

QStringList QtTtsEngine::voices()
{
    QStringList texts;
    for (const Voice &voice : voicesFor(m_language))
        texts.append(voice.text);
    return texts;
}

// Searches only the voices of the configured language, so setLanguage has to come first. An empty
// locale matches any, and the best ranked match wins. A name that is not found throws and leaves
// the current choice alone.
void QtTtsEngine::setVoice(const QString &name, const QString &locale)
{
    for (const Voice &voice : voicesFor(m_language)) {
        if (voice.voice.name() != name || (!locale.isEmpty() && voice.locale.bcp47Name() != locale))
            continue;
        QTextToSpeech &tts = engine();
        if (tts.locale() != voice.locale)
            tts.setLocale(voice.locale);
        tts.setVoice(voice.voice);
        m_chosen = voice;
        return;
    }
    throw std::runtime_error(QString(u"voice not found: "_s + name).toStdString());
}

void QtTtsEngine::setLanguage(const QString &language)
{
    // Stored before the early returns, since voices() and setVoice() filter by it even when the
    // current voice stays.
    m_language = QLocale(language);
    // A chosen voice already speaks the language; setting Qt's locale would replace it by that locale's
    // default voice.
    if (m_chosen)
        return;
    const QList<Voice> voices = voicesFor(m_language);
    if (voices.isEmpty())
        return;
    QTextToSpeech &tts = engine();
    if (tts.locale() != voices.first().locale)
        tts.setLocale(voices.first().locale);
    tts.setVoice(voices.first().voice);
}

void QtTtsEngine::setSpeechRate(double rate)
{
    engine().setRate(qtRate(rate));
}

void QtTtsEngine::setVolume(double volume)
{
    engine().setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtTtsEngine::setPitch(double pitch)
{
    engine().setPitch(qtPitch(pitch));
}

bool QtTtsEngine::isLanguageAvailable(const QString &language)
{
    // Leaves m_language untouched; a failing engine throws instead of answering false.
    return !voicesFor(QLocale(language)).isEmpty();
}

void QtTtsEngine::speak(const QString &text)
{
    engine().say(text);
}

void QtTtsEngine::stop()
{
    // Without an engine there is nothing to stop, and none is made for it.
    if (m_tts)
        engine().stop();
}

double QtTtsEngine::qtRate(double rate)
{
    // Two slopes meet at 0.5, because the slow side spans 0.5 and the fast side 1.5: 0.25 gives
    // -0.5 and 1.25 gives 0.5.
    const double qt = rate <= 0.5 ? (rate - 0.5) / 0.5 : (rate - 0.5) / 1.5;
    return std::clamp(qt, -1.0, 1.0);
}

double QtTtsEngine::qtPitch(double pitch)
{
    // 1.5 gives 0.5; 2.5 gives 1.5, cut to 1.
    return std::clamp(pitch - 1.0, -1.0, 1.0);
}

} // namespace merrow
