#include "merrow/audio/tts_service.h"

#include "merrow/log/log_service.h"

using namespace Qt::StringLiterals;

namespace merrow {

namespace {

Json textList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text);
    return list;
}

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

// Splits at every separator: the first piece is the locale, the rest (joined again) the name.
std::optional<VoiceText> splitVoiceText(const QString &text, const QString &separator)
{
    if (!text.contains(separator))
        return std::nullopt;
    QStringList pieces = text.split(separator);
    const QString locale = pieces.takeFirst().trimmed();
    return VoiceText{pieces.join(separator).trimmed(), locale};
}

} // namespace

VoiceText parseVoiceText(const QString &text)
{
    if (auto voice = splitVoiceText(text, u" - "_s))
        return *voice;
    if (auto voice = splitVoiceText(text, u":"_s))
        return *voice;
    return VoiceText{text, QString()};
}

std::optional<QString> VoiceListDelegate::fallbackDefaultEngine(const QStringList &engines)
{
    if (engines.isEmpty())
        return std::nullopt;
    return engines.first();
}

void VoiceListDelegate::setEngine(TtsEngine &engine, const QString &engineText)
{
    const VoiceText voice = parseVoiceText(engineText);
    engine.setVoice(voice.name, voice.locale);
}

std::unique_ptr<TtsPlatformDelegate> createTtsDelegate()
{
#ifdef Q_OS_WIN
    return std::make_unique<VoiceListDelegate>(u"windows"_s);
#else
    return std::make_unique<VoiceListDelegate>(u"linux"_s);
#endif
}

TtsService::TtsService(std::unique_ptr<TtsEngine> engine, std::unique_ptr<TtsPlatformDelegate> delegate,
                       TtsConfig config, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_delegate(std::move(delegate))
    , m_config(std::move(config))
{ }

TtsService::~TtsService() = default;

void TtsService::doSetup(const std::optional<QString> &requested)
{
    m_engines.clear();
    for (const QString &voice : m_engine->voices()) {
        if (!voice.isEmpty())
            m_engines.append(voice);
    }

    std::optional<QString> resolved = requested && m_engines.contains(*requested) ? requested : std::nullopt;
    if (!resolved)
        resolved = m_delegate->defaultEngine(*m_engine);
    if (!resolved)
        resolved = m_delegate->fallbackDefaultEngine(m_engines);

    if (!resolved || !m_engines.contains(*resolved)) {
        m_selectedEngine.reset();
    } else {
        m_delegate->setEngine(*m_engine, *resolved);
        m_selectedEngine = resolved;
    }
    m_defaultEngine = resolved;

    m_engine->setLanguage(m_config.language);
    m_engine->setSpeechRate(m_config.speechRate);
    m_engine->setVolume(m_config.volume);
    m_engine->setPitch(1.0);

    if (!m_eventsConnected) {
        m_eventsConnected = true;
        connect(m_engine.get(), &TtsEngine::errorOccurred, this, [this](const QString &message) {
            if (!m_disposed)
                Q_EMIT speechError(message);
        });
        connect(m_engine.get(), &TtsEngine::started, this, [this] {
            if (!m_disposed)
                Q_EMIT speechStarted();
        });
        connect(m_engine.get(), &TtsEngine::completed, this, [this] {
            if (!m_disposed)
                Q_EMIT speechCompleted();
        });
    }

    try {
        m_languageAvailable = m_engine->isLanguageAvailable(m_config.language);
    } catch (const std::exception &) {
        m_languageAvailable = true;
        LogService::instance().info(u"[TtsService] 语言可用性查询不支持，假设语言可用"_s,
                                    Json{{"platform", platform()}, {"language", m_config.language}});
    }

    LogService::instance().info(u"[TtsService] 设置完成"_s,
                                Json{{"platform", platform()},
                                     {"engines", textList(m_engines)},
                                     {"selected", optionalText(m_selectedEngine)},
                                     {"default", optionalText(m_defaultEngine)},
                                     {"langAvailable", m_languageAvailable}});
}

QCoro::Task<void> TtsService::init()
{
    try {
        doSetup(std::nullopt);
        m_initialized = true;
    } catch (const std::exception &e) {
        m_initialized = false;
        LogService::instance().warning(
            u"[TtsService] 初始化失败（平台可能不支持 TTS）"_s,
            Json{{"platform", platform()}, {"platformSupported", true}, {"error", QString::fromUtf8(e.what())}});
    }
    Q_EMIT engineInfoChanged();
    co_return;
}

QCoro::Task<void> TtsService::selectEngine(std::optional<QString> engine)
{
    try {
        doSetup(engine);
    } catch (const std::exception &e) {
        LogService::instance().warning(u"[TtsService] 切换引擎失败"_s,
                                       Json{{"engine", optionalText(engine)}, {"error", QString::fromUtf8(e.what())}});
    }
    Q_EMIT engineInfoChanged();
    co_return;
}

QCoro::Task<void> TtsService::refresh()
{
    co_await selectEngine(std::nullopt);
}

QCoro::Task<bool> TtsService::speak(QString text)
{
    if (!isReady() || text.isEmpty())
        co_return false;
    if (text.size() > maxTextLength)
        text.truncate(maxTextLength);
    try {
        m_engine->speak(text);
    } catch (const std::exception &e) {
        LogService::instance().warning(u"[TtsService] 播报失败"_s,
                                       Json{{"text", text}, {"error", QString::fromUtf8(e.what())}});
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> TtsService::stop()
{
    try {
        m_engine->stop();
    } catch (const std::exception &) {
        // A stop that fails leaves nothing to undo.
    }
    co_return;
}

QCoro::Task<void> TtsService::updateConfig(TtsConfig config)
{
    m_config = std::move(config);
    try {
        m_engine->setSpeechRate(m_config.speechRate);
        m_engine->setVolume(m_config.volume);
        m_engine->setPitch(1.0);
    } catch (const std::exception &e) {
        LogService::instance().warning(u"[TtsService] 更新配置失败"_s, Json{{"error", QString::fromUtf8(e.what())}});
    }
    co_return;
}

void TtsService::dispose()
{
    if (m_disposed)
        return;
    try {
        m_engine->stop();
    } catch (const std::exception &) { }
    m_disposed = true;
}

} // namespace merrow
