#pragma once

#include "core/app_export.h"
#include "records/tv_call_settings.h"

#include <QObject>

namespace merrow {
class PreferencesStore;
}

namespace kds {

// The outcome of a write of the settings: the state has changed in memory either way.
struct TvCallSettingsResult
{
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
};

// Holds the queue-calling board's settings for the whole process (tvCallSettingsProvider): loaded once from
// the preferences key "tv_call_settings" at construction, replaced whole by update and reset, each of which
// emits changed() at once (when the record differs) and then writes the store.
class KDS_APP_EXPORT TvCallSettingsNotifier : public QObject
{
    Q_OBJECT
public:
    static inline const QString preferencesKey = QStringLiteral("tv_call_settings");

    explicit TvCallSettingsNotifier(merrow::PreferencesStore &preferences, QObject *parent = nullptr);

    const TvCallSettings &state() const { return m_state; }

    // Replaces the state, then stores the JSON of exactly this record.
    TvCallSettingsResult update(TvCallSettings settings);
    // Back to the defaults; the stored key is removed.
    TvCallSettingsResult reset();

Q_SIGNALS:
    void changed();

private:
    void loadFromPrefs();
    void setState(TvCallSettings settings);

    merrow::PreferencesStore &m_preferences;
    TvCallSettings m_state;
};

} // namespace kds
