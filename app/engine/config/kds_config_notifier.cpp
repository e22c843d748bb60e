#include "engine/config/kds_config_notifier.h"

#include "core/log/log.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"
#include "merrow/utils/clock.h"
#include "records/kds_config_codec.h"
#include "records/kds_grid_adaptive.h"

#include <QPointer>
#include <QSignalBlocker>
#include <cmath>

namespace kds {

KdsConfigNotifier::KdsConfigNotifier(merrow::PreferencesStore &preferences, merrow::ProtectedStore &protectedStore,
                                     merrow::Clock &clock, merrow::DeviceInfoSource &deviceInfo, Hooks hooks,
                                     QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_protectedStore(protectedStore)
    , m_clock(clock)
    , m_deviceInfo(deviceInfo)
    , m_hooks(std::move(hooks))
    , m_state(KdsConfig::initial())
    , m_templateSource(m_state.printTemplateJson)
{
    connect(&m_pictures, &TemplatePictureChecks::checked, this, &KdsConfigNotifier::picturesChecked);
    if (!m_hooks.screenSize)
        m_hooks.screenSize = &KdsGridAdaptive::currentScreenSize;
    if (!m_preferences.contains(QString::fromLatin1(configKey)))
        applyGridDefaults();
    else
        Log::info(QStringLiteral("[自适应] 本地已存在 kds_config，跳过屏幕自适应默认值"));
    loadFromPrefs();
    initDeviceId();
}

KdsConfigNotifier::~KdsConfigNotifier() = default;

void KdsConfigNotifier::setState(KdsConfig config)
{
    // Pictures of ticket templates are held to the editor's limits however the templates came (the editor, a
    // settings push, a file of an older start): an oversized one would be decoded at every ticket. None is decoded
    // here: what the checks aside find comes in picturesChecked.
    if (config.printTemplateJson != m_state.printTemplateJson) {
        m_templateSource = config.printTemplateJson;
        m_refusedPictures.clear();
        holdTemplatePictures(config.printTemplateJson);
    }
    if (config == m_state)
        return;
    m_state = std::move(config);
    Q_EMIT changed();
}

void KdsConfigNotifier::holdTemplatePictures(QString &text)
{
    const TemplatePictureChecks::Outcome held = m_pictures.apply(m_templateSource);
    QStringList fresh;
    for (const QString &refusal : held.refused)
        if (!m_refusedPictures.contains(refusal))
            fresh.append(refusal);
    if (!fresh.isEmpty())
        Log::warning(u"[打印] 模板图片超出限制，已移除"_s, Json{{"images", fresh.join(u"; "_s)}});
    m_refusedPictures = held.refused;
    text = held.text;
}

void KdsConfigNotifier::picturesChecked()
{
    KdsConfig config = m_state;
    holdTemplatePictures(config.printTemplateJson);
    const bool changes = config != m_state;
    if (changes) {
        m_state = std::move(config);
        Q_EMIT changed();
    }
    // What was saved held pictures that were still being checked: the file takes the checked ones.
    if (m_savedWhileChecking && !m_pictures.checking()) {
        m_savedWhileChecking = false;
        if (changes)
            saveDetached();
    }
}

KdsGridLayout KdsConfigNotifier::gridLayout() const
{
    const std::optional<QSizeF> size = m_hooks.screenSize();
    return size ? KdsGridAdaptive::forSize(*size) : KdsGridAdaptive::unknownScreenLayout();
}

QString KdsConfigNotifier::normalizeDeviceId(const QString &id)
{
    return id.trimmed().left(16);
}

// ---- Changes -------------------------------------------------------------------------------------------

merrow::Task<KdsConfigResult> KdsConfigNotifier::updateConfig(KdsConfig config)
{
    setState(std::move(config));
    co_return save();
}

merrow::Task<KdsConfigResult> KdsConfigNotifier::updateConfigStored(KdsConfig config)
{
    KdsConfig stored = m_state;
    QString storedSource = m_templateSource;
    QStringList storedRefusals = m_refusedPictures;
    {
        // Taken in quietly (with setState's checks), told only once it is stored.
        const QSignalBlocker quiet(this);
        setState(std::move(config));
    }
    const KdsConfigResult result = save();
    if (!result) {
        // All of it goes back, the templates' text as it came too: the end of the refused pictures' checks
        // holds the stored text again, never the refused one.
        m_state = std::move(stored);
        m_templateSource = std::move(storedSource);
        m_refusedPictures = std::move(storedRefusals);
    } else if (!(m_state == stored)) {
        Q_EMIT changed();
    }
    co_return result;
}

merrow::Task<KdsConfigResult> KdsConfigNotifier::edit(std::function<void(KdsConfig &)> change)
{
    KdsConfig next = m_state;
    try {
        change(next);
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        Log::warning(QStringLiteral("[配置] 配置值无效，未修改: ") + error);
        co_return KdsConfigResult{KdsConfigResult::Failure::invalidValue, error};
    }
    setState(std::move(next));
    co_return save();
}

merrow::Task<KdsConfigResult> KdsConfigNotifier::resetConfig()
{
    setState(KdsConfig::initial());
    if (!m_preferences.remove(QString::fromLatin1(configKey)))
        co_return KdsConfigResult{KdsConfigResult::Failure::storage, m_preferences.lastError()};
    applyGridDefaults();
    // The display must not talk to the cashier without an id until the next start.
    initDeviceId();
    co_return KdsConfigResult{};
}

// ---- Grid defaults -------------------------------------------------------------------------------------

void KdsConfigNotifier::applyGridDefaults()
{
    const std::optional<QSizeF> size = m_hooks.screenSize();
    const KdsGridLayout layout = size ? KdsGridAdaptive::forSize(*size) : KdsGridAdaptive::unknownScreenLayout();
    const QString width = size ? QString::number(size->width(), 'f', 0) : QStringLiteral("null");
    const QString height = size ? QString::number(size->height(), 'f', 0) : QStringLiteral("null");
    Log::info(QStringLiteral("[自适应] 屏幕=%1x%2 → 按桌 %3列×%4行 / 按菜 %5列×%6行 / 分串 %7列×%8行 / 字号 %9")
                  .arg(width, height)
                  .arg(layout.columnNum)
                  .arg(layout.rowNum)
                  .arg(layout.orderCloumnsNum)
                  .arg(layout.orderRowsNum)
                  .arg(layout.splitColumnNum)
                  .arg(layout.splitRowNum)
                  .arg(layout.baseFz));
    KdsConfig c = m_state;
    c.rowNum = layout.rowNum;
    c.columnNum = layout.columnNum;
    c.orderRowsNum = layout.orderRowsNum;
    c.orderCloumnsNum = layout.orderCloumnsNum;
    c.splitRowNum = layout.splitRowNum;
    c.splitColumnNum = layout.splitColumnNum;
    c.baseFz = layout.baseFz;
    setState(std::move(c));
    saveDetached();
}

// ---- Saving and loading --------------------------------------------------------------------------------

QString KdsConfigNotifier::protectPassword(const QString &password)
{
    if (password.isEmpty())
        return password;
    const std::optional<QByteArray> protectedBytes = m_protectedStore.protect(password.toUtf8());
    if (!protectedBytes) {
        // Never stored in the clear: without protection the password is not saved at all.
        Log::warning(QStringLiteral("[配置] 登录密码无法加密保存，已不保存密码: ") + m_protectedStore.lastError());
        return QString();
    }
    return QString::fromLatin1(protectedPasswordPrefix) + QString::fromLatin1(protectedBytes->toBase64());
}

QString KdsConfigNotifier::unprotectPassword(const QString &stored)
{
    const QString prefix = QString::fromLatin1(protectedPasswordPrefix);
    if (!stored.startsWith(prefix))
        return stored; // a plain value of an older file
    const QByteArray data = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1());
    const std::optional<QByteArray> plain = m_protectedStore.unprotect(data);
    if (!plain) {
        Log::warning(QStringLiteral("[配置] 已保存的登录密码无法解密，已清空: ") + m_protectedStore.lastError());
        return QString();
    }
    return QString::fromUtf8(*plain);
}

QString KdsConfigNotifier::settingsText(const KdsConfig &config)
{
    Json map = config.toMap();
    map["SAVED_PASSWORD"] = protectPassword(config.savedPassword);
    return JsonEncoder::convert(map);
}

KdsConfigResult KdsConfigNotifier::save()
{
    // A refused write is logged with the store's own words by the store; a screen tells the person in its own.
    if (!m_preferences.setString(QString::fromLatin1(configKey), settingsText(m_state)))
        return KdsConfigResult{KdsConfigResult::Failure::storage, m_preferences.lastError()};
    // Only what the file holds is saved again when the checks end.
    if (m_pictures.checking())
        m_savedWhileChecking = true;
    return KdsConfigResult{};
}

void KdsConfigNotifier::saveDetached()
{
    const KdsConfigResult result = save();
    if (!result)
        Log::warning(QStringLiteral("[配置] 保存 kds_config 失败: ") + result.error);
}

void KdsConfigNotifier::loadFromPrefs()
{
    const QString key = QString::fromLatin1(configKey);
    if (const std::optional<QString> text = m_preferences.getString(key)) {
        const QString problem = readSettingsText(*text);
        if (!problem.isEmpty())
            keepUnreadable(*text, problem);
    } else if (const std::optional<QString> other = m_preferences.valueText(key)) {
        // A value of another kind (a number, a list) is no settings text, but it is kept all the same.
        keepUnreadable(*other, QStringLiteral("不是文本"));
    }
}

QString KdsConfigNotifier::readSettingsText(const QString &text)
{
    try {
        const std::optional<Json> decoded = JsonDecoder::parse(text);
        if (!decoded || !decoded->is_object())
            return QStringLiteral("不是 JSON 对象");
        // The reader takes what it can of a damaged or cut-off text; the next save would make that
        // loss final.
        if (!JsonDecoder::isWhole(text))
            return QStringLiteral("内容不完整或已损坏");
        Json map = *decoded;
        if (const Json *pw = merrow::jsonFind(map, "SAVED_PASSWORD"); pw && pw->is_string())
            map["SAVED_PASSWORD"] = unprotectPassword(pw->get<QString>());
        setState(KdsConfig::fromMap(map, gridLayout()));
        return QString();
    } catch (const TypeError &e) {
        return QStringLiteral("类型错误: ") + e.key;
    } catch (const RangeError &e) {
        return QStringLiteral("取值越界: ") + e.key;
    } catch (const std::exception &) {
        return QStringLiteral("无法解析");
    }
}

void KdsConfigNotifier::keepUnreadable(const QString &text, const QString &problem)
{
    // Keep what could not be read before the next save replaces it.
    const bool kept = m_preferences.setString(QString::fromLatin1(unreadableConfigKey), text);
    Log::warning(QStringLiteral("[配置] 本地 kds_config 无法读取（") + problem + QStringLiteral("），")
                 + (kept ? QStringLiteral("原文已备份到 kds_config_unreadable，使用默认配置")
                         : QStringLiteral("备份失败: ") + m_preferences.lastError()));
}

// ---- Device id -----------------------------------------------------------------------------------------

QString KdsConfigNotifier::fallbackDeviceId()
{
    const QString key = QString::fromLatin1(fallbackDeviceIdKey);
    const std::optional<QString> stored = m_preferences.getString(key);
    if (stored && !stored->isEmpty())
        return normalizeDeviceId(*stored);
    const QString id = QStringLiteral("web-") + QString::number(m_clock.nowMicros(), 36);
    m_preferences.setString(key, id);
    return normalizeDeviceId(id);
}

void KdsConfigNotifier::initDeviceId()
{
    if (m_state.deviceId.isEmpty()) {
        KdsConfig c = m_state;
        c.deviceId = fallbackDeviceId();
        setState(std::move(c));
    }
    if (m_state.deviceId.size() > 16) {
        KdsConfig c = m_state;
        c.deviceId = normalizeDeviceId(c.deviceId);
        setState(std::move(c));
        saveDetached();
    }
    if (!m_state.deviceId.isEmpty() && m_state.deviceId.size() <= 16 && !m_state.deviceOsName.isEmpty())
        return;
    merrow::runDetached(collectDeviceInfo(), merrow::logErrors(QStringLiteral("[配置] 设备信息采集异常")));
}

merrow::Task<void> KdsConfigNotifier::collectDeviceInfo()
{
    QPointer<KdsConfigNotifier> self(this);
    merrow::DeviceInfo info;
    try {
        info = co_await m_deviceInfo.collectAll();
    } catch (const std::exception &) {
        co_return; // the next start asks again
    }
    if (!self)
        co_return;
    KdsConfig c = m_state;
    c.deviceId = normalizeDeviceId(info.deviceId.isEmpty() ? fallbackDeviceId() : info.deviceId);
    c.deviceOsName = info.os;
    c.deviceOsVersion = info.osVersion;
    c.deviceManufacturer = info.manufacturer;
    c.deviceModel = info.modelName;
    c.deviceTypeTag = info.deviceType;
    c.deviceMaxMemoryMb = std::llround(double(info.memory.totalBytes) / 1048576.0);
    c.deviceCpuCores = info.cpu.logicalCores;
    setState(std::move(c));
    saveDetached();
}

} // namespace kds
