#include "engine/boards/tv_call_settings_notifier.h"

#include "core/log/log.h"
#include "merrow/platform/preferences_store.h"

namespace kds {

TvCallSettingsNotifier::TvCallSettingsNotifier(merrow::PreferencesStore &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    loadFromPrefs();
}

void TvCallSettingsNotifier::loadFromPrefs()
{
    const std::optional<QString> stored = m_preferences.getString(preferencesKey);
    if (!stored)
        return;
    try {
        QStringList badKeys;
        m_state = TvCallSettings::fromJson(*stored, &badKeys);
        // One unreadable value costs only its own field; the rest of the stored record is kept, and the next
        // update writes it back. The value itself may be anything, so only the key is logged.
        for (const QString &key : std::as_const(badKeys))
            Log::warning(u"[TV] 叫号设置字段类型不符，使用默认值"_s, Json{{"key", key}});
    } catch (const std::exception &) {
        // Not JSON or not an object: the defaults stay and the stored text is left as it is.
    }
}

void TvCallSettingsNotifier::setState(TvCallSettings settings)
{
    if (settings == m_state)
        return;
    m_state = std::move(settings);
    Q_EMIT changed();
}

TvCallSettingsResult TvCallSettingsNotifier::update(TvCallSettings settings)
{
    setState(std::move(settings));
    if (!m_preferences.setString(preferencesKey, m_state.toJson()))
        return {false, m_preferences.lastError()};
    return {};
}

TvCallSettingsResult TvCallSettingsNotifier::reset()
{
    setState(TvCallSettings::defaults());
    if (!m_preferences.remove(preferencesKey))
        return {false, m_preferences.lastError()};
    return {};
}

} // namespace kds
