/*
 * Exercises the speech and alarm classes with real back ends instead of fakes, in real time. The
 * speech tests start a private speech-dispatcher, point the client library at it through the
 * environment, and skip themselves when the machine lacks the daemon, the Qt plugin or a Chinese
 * voice. The server has to be running before an engine is created and has to outlive it, unless
 * its death is the subject of the test. The alarm test needs no server: it decodes the bundled
 * sound to measure its length and then starts the player on it.
 */
#include "await.h"
#include "engine/audio/kds_audio_service.h"
#include "log_capture.h"
#include "merrow/audio/alarm_player.h"
#include "merrow/audio/qt_tts_engine.h"
#include "merrow/audio/tts_broadcast_queue.h"
#include "merrow/audio/tts_service.h"
#include "merrow/core/thread_handover.h"
#include "merrow/utils/clock.h"
#include "merrow_core/coro_test_helpers.h"
#include "test_registry.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextToSpeech>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A speech-dispatcher of our own, writing to ALSA's null device so that no sound card is needed, reached
// through SPEECHD_ADDRESS; stopped by its process id.
class PrivateSpeechServer
{
public:
    // Empty when it runs, else why it could not start.
    QString start()
    {
        const QString daemon = QStandardPaths::findExecutable(u"speech-dispatcher"_s);
        if (daemon.isEmpty())
            return u"speech-dispatcher is not installed"_s;
        if (!QTextToSpeech::availableEngines().contains(u"speechd"_s))
            return u"Qt has no speech-dispatcher plugin"_s;
        if (!m_dir.isValid())
            return u"no temporary folder"_s;
        // The system configuration is copied because settings are appended to it below, and the
        // installed files must stay as they are.
        const QString conf = m_dir.filePath(u"conf"_s);
        if (!copyFolder(u"/etc/speech-dispatcher"_s, conf))
            return u"no speech-dispatcher configuration to copy"_s;
        QFile settings(conf + u"/speechd.conf"_s);
        if (!settings.open(QIODevice::Append))
            return u"cannot write the configuration"_s;
        settings.write("\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                       "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n");
        // Closing writes the buffered text out, so the daemon started next reads the complete
        // configuration.
        settings.close();
        m_socket = m_dir.filePath(u"speechd.sock"_s);
        m_pidFile = m_dir.filePath(u"speechd.pid"_s);
        // This call blocks until the started process ends. It returns soon because the daemon
        // option detaches the server, which is also why its process id has to come from a file.
        const int rc = QProcess::execute(daemon,
                                         {u"-d"_s, u"-C"_s, conf, u"-S"_s, m_socket, u"-c"_s, u"unix_socket"_s, u"-t"_s,
                                          u"30"_s, u"-P"_s, m_pidFile, u"-L"_s, m_dir.path()});
        if (rc != 0)
            return u"speech-dispatcher did not start (exit %1)"_s.arg(rc);
        // The launcher can return before the server listens, so the socket's appearance is taken
        // as the sign that clients may connect.
        if (!QTest::qWaitFor([this] { return QFile::exists(m_socket); }, 5000))
            return u"speech-dispatcher opened no socket"_s;
        // The address is changed only after the server has opened its socket, and the former value
        // is kept so that restoreAddress can put it back.
        m_previousAddress = qgetenv("SPEECHD_ADDRESS");
        qputenv("SPEECHD_ADDRESS", ("unix_socket:" + m_socket).toUtf8());
        return QString();
    }
    ~PrivateSpeechServer()
    {
        // The destructor's body runs before the members are destroyed, so the server has ended
        // before its temporary folder is removed.
        stop();
        if (!m_pidFile.isEmpty())
            restoreAddress();
    }

    // Ends the server (as a crash or a session's end does); the address stays set.
    void stop()
    {
        // A second call does nothing. This matters when a test has stopped the server itself and
        // the destructor calls again, as the process id might by then belong to another process.
        if (m_pidFile.isEmpty() || m_stopped)
            return;
        m_stopped = true;
        QFile pid(m_pidFile);
        if (pid.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const qint64 id = pid.readAll().trimmed().toLongLong(&ok);
            // The id must be above zero because kill treats zero and negative values as process
            // groups, which could end the test run itself.
            if (ok && id > 0) {
                ::kill(pid_t(id), SIGKILL);
                // Gone before its folder is removed.
                (void)QTest::qWaitFor([id] { return ::kill(pid_t(id), 0) != 0; }, 3000);
            }
        }
    }
    void restoreAddress()
    {
        // An empty saved value is taken as a variable that was not set, so it is removed instead
        // of being left set to nothing.
        if (m_previousAddress.isEmpty())
            qunsetenv("SPEECHD_ADDRESS");
        else
            qputenv("SPEECHD_ADDRESS", m_previousAddress);
    }

private:
    // Copies a folder with its subfolders and gives up at the first failure, which can leave a
    // partial copy in the target. QFile::copy does not overwrite, so the target should be new.
    static bool copyFolder(const QString &from, const QString &to)
    {
        QDir source(from);
        if (!source.exists() || !QDir().mkpath(to))
            return false;
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + u'/' + entry.fileName();
            if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_socket;
    // Also serves as the mark that start got as far as launching the server: while it is empty,
    // the destructor has nothing to end or restore.
    QString m_pidFile;
    QByteArray m_previousAddress;
    bool m_stopped = false;
};

} // namespace

class RealAudioTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so all of them read the same log capture.
    void initTestCase() { logs = kdstest::LogCapture::install(); }

    // A short Chinese text through Qt TextToSpeech, speech-dispatcher and espeak-ng's Mandarin voice, by way
    // of the service and its queue on the real clock.
    void speaksChineseThroughTheRealEngine()
    {
        // Declared first and so destroyed last: the queue and the service are gone before the
        // server is ended.
        PrivateSpeechServer server;
        const QString why = server.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(u"real speech engine not available: "_s + why));

        merrow::TtsService tts(std::make_unique<merrow::QtTtsEngine>(), merrow::createTtsDelegate(),
                               merrow::TtsConfig{}, merrow::TtsService::EngineThread{&merrow::SystemClock::instance()});
        kdstest::awaitTask(tts.init());
        if (!tts.isReady())
            QSKIP("real speech engine not available: no voice speaks Chinese");
        QVERIFY2(tts.selectedEngine()->contains(u"Mandarin"_s), qPrintable(*tts.selectedEngine()));

        merrow::TtsBroadcastQueue queue(tts, merrow::SystemClock::instance(),
                                        [](const QString &, std::optional<Json>) {});
        // The spies are connected before the text is queued, so a quick start or end of speech
        // cannot slip past them.
        QSignalSpy started(&tts, &merrow::TtsService::speechStarted);
        QSignalSpy completed(&tts, &merrow::TtsService::speechCompleted);
        kdstest::awaitTask(queue.speak(u"你好，一号桌来单了"_s));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isDraining(), 5000);
        // Checks that the text went out at the first try: the queue did not have to log an
        // unconfirmed playback.
        QVERIFY(!logs->contains(u"[TtsQueue] 未确认播出，稍后重试"_s));
    }

    // Settings sent after the speech server died fail (speech-dispatcher's client library crashed on them)
    // and the service logs them; the engine still answers once a server is back.
    void deadSpeechServer_settingsFailInsteadOfCrashing()
    {
#ifdef MERROW_THREAD_SANITIZER
        // Under ThreadSanitizer speech-dispatcher's client library never returns from a call to a killed server.
        QSKIP("speech-dispatcher's client library hangs on a dead server under ThreadSanitizer");
#endif
        PrivateSpeechServer server;
        const QString why = server.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(u"real speech engine not available: "_s + why));
        auto engine = std::make_unique<merrow::QtTtsEngine>();
        merrow::QtTtsEngine &raw = *engine;
        if (raw.voices().isEmpty())
            QSKIP("real speech engine not available: no voice speaks Chinese");
        // Must succeed while the server lives; it shows that the exceptions expected below come
        // from the server's end and not from an engine that never worked.
        raw.setSpeechRate(0.5);
        server.stop();

        QVERIFY_THROWS_EXCEPTION(std::exception, raw.setSpeechRate(0.8));
        QVERIFY_THROWS_EXCEPTION(std::exception, raw.setVolume(0.5));
        QVERIFY_THROWS_EXCEPTION(std::exception, raw.speak(u"你好"_s));
        // The service takes over an engine whose server is already dead. The update must finish
        // without an exception, leave a log line, and not count the engine as lost.
        merrow::TtsService tts(std::move(engine), merrow::createTtsDelegate(), merrow::TtsConfig{},
                               merrow::TtsService::EngineThread{&merrow::SystemClock::instance()});
        kdstest::awaitTask(tts.updateConfig(tts.config().copyWith(0.8)));
        QVERIFY(logs->contains(u"[TtsService] 更新配置失败"_s));
        QVERIFY(!tts.isEngineLost());
    }

    // The alarm asset is a real MP3 of well under a second, and the Qt Multimedia player starts it.
    void alarmAssetPlays()
    {

        // The decoder reads the resource through a device: not every backend opens qrc addresses itself.
        QFile file(u":/qt/qml/Kds/assets/sounds/blow.mp3"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QAudioDecoder decoder;
        decoder.setSourceDevice(&file);
        qint64 frames = 0;
        int sampleRate = 0;
        bool failed = false;
        // The decoder delivers the sound in pieces, so the frames are added up over all buffers.
        connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
            const QAudioBuffer buffer = decoder.read();
            frames += buffer.frameCount();
            sampleRate = buffer.format().sampleRate();
        });
        connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [&] { failed = true; });
        QSignalSpy finished(&decoder, &QAudioDecoder::finished);
        decoder.start();
        // Waits for either outcome, so that a decoding error is reported with its text instead of
        // as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1 || failed, 10000);
        QVERIFY2(!failed, qPrintable(decoder.errorString()));
        // Keeps the division below from running with a rate of zero when no buffer arrived.
        QVERIFY(sampleRate > 0);
        // Length is frames divided by frames per second: 35280 frames at 44100 Hz would be 0.8
        // seconds, inside the allowed range.
        const double seconds = double(frames) / sampleRate;
        QVERIFY2(seconds > 0.4 && seconds < 1.2, qPrintable(QString::number(seconds)));

        merrow::QtAlarmPlayer player(merrow::SystemClock::instance(), kds::KdsAudioService::assetBase);
        // An empty string here means that the play task ended without an exception.
        QCOMPARE(kdstest::failureOf(player.play(kds::KdsAudioService::alarmAsset)), QString());
        player.stop();
        player.dispose();
    }

private:
    std::shared_ptr<kdstest::LogCapture> logs;
};

KDS_TEST_CLASS(RealAudioTest)
#include "real_audio_test.moc"
