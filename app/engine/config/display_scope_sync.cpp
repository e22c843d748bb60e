/*
 * Moves display-scope settings between the database table and the mirror texts in the
 * configuration. At start-up load() goes from table to configuration, or from configuration to
 * table when no type has rows. A save writes its rows first, then storeMirror() reads the whole
 * type back and puts the text in through config.edit(). The turns in m_turns tie overlapping saves
 * of one key together: each save compares its turn before the write and again after it, since
 * another may start while it waits. Errors in load() are swallowed, those of a save reach its
 * caller.
 */
#include "engine/config/display_scope_sync.h"

#include "core/utils/date_utils.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/utils/clock.h"
#include "records/kds_config_codec.h"
#include "records/kds_database.h"

namespace kds {

DisplayScopeSync::DisplayScopeSync(KdsDatabase &database, merrow::Clock &clock)
    : m_database(database)
    , m_clock(clock)
{ }

merrow::Task<void> DisplayScopeSync::load(KdsConfigNotifier &config)
{
    try {
        QList<std::pair<std::optional<QString> KdsConfig::*, QString>> mirrors;
        for (const DisplayScopeMirror &mirror : displayScopeMirrors()) {
            const QList<DisplayScope> rows =
                co_await m_database.displayScopeDao().getByType(displayScopeTypeCode(mirror.type));
            // A type without rows is left out of the edit, so its mirror text stays as it was
            // instead of being overwritten with an empty one.
            if (!rows.isEmpty())
                mirrors.append({mirror.setting, displayScopeMirrorText(rows)});
        }
        // One type with rows is enough to rule out the migration, and all mirrors found go into a
        // single edit.
        if (!mirrors.isEmpty()) {
            // A failed update keeps the state as it was.
            merrow::Task<KdsConfigResult> saving = config.edit([&mirrors](KdsConfig &c) {
                for (const auto &[setting, text] : mirrors)
                    c.*setting = text;
            });
            co_await std::move(saving);
        } else {
            co_await migrateScopePrefsToDb(config);
        }
    } catch (...) {
        // The table may not be there or the texts not readable: the configuration keeps what it has.
    }
}

merrow::Task<void> DisplayScopeSync::migrateScopePrefsToDb(KdsConfigNotifier &config)
{
    const QString now = DateUtils::formatDateTime(m_clock.now());
    // This is a reference to the live state, so the loop below reads it without waiting; the only
    // co_await comes once the rows are built.
    const KdsConfig &current = config.state();
    QList<DisplayScope> rows;
    for (const DisplayScopeMirror &mirror : displayScopeMirrors()) {
        const std::optional<QString> &value = current.*mirror.setting;
        if (!value || value->isEmpty())
            continue;
        const std::optional<Json> hidden = JsonDecoder::parse(*value);
        // A text that is not a JSON object skips its own type only; the other mirrors still move.
        if (!hidden || !hidden->is_object())
            continue;
        for (auto it = hidden->begin(); it != hidden->end(); ++it) {
            // Only hidden targets become rows: {"12":1,"15":0} gives one row, for target 12 with
            // isShow false.
            if (merrow::jsonTextForm(it.value()) != u"1")
                continue;
            DisplayScope row;
            row.type = displayScopeTypeCode(mirror.type);
            row.targetId = QString::fromStdString(it.key());
            row.isShow = false;
            row.createdTime = now;
            row.lastUpdateTime = now;
            rows.append(row);
        }
    }
    if (!rows.isEmpty())
        co_await m_database.saveDisplayScopes(rows);
}

quint64 DisplayScopeSync::takeTurn(const QString &key)
{
    // A key not seen before starts from 0, so its first turn is 1 and the next 2; from then on
    // isLatest() is false for turn 1.
    return ++m_turns[key];
}

merrow::Task<KdsConfigResult> DisplayScopeSync::saveDisplayScopes(KdsConfigNotifier &config, QList<DisplayScope> rows,
                                                                  QString key, std::optional<quint64> turn,
                                                                  std::optional<ScopeHandOver> handOver)
{
    const quint64 mine = turn ? *turn : takeTurn(key);
    // An outdated save ends before it touches the table and returns the default result, the same
    // one a successful save gives.
    if (!isLatest(key, mine))
        co_return KdsConfigResult{};
    const QString now = DateUtils::formatDateTime(m_clock.now());
    QList<DisplayScope> stamped;
    stamped.reserve(rows.size());
    for (const DisplayScope &row : rows)
        stamped.append(row.copyWith(row.createdTime ? row.createdTime : std::optional<QString>(now), now));
    // The exception is carried out of the handler because C++ allows no co_await inside a catch
    // block, and the mirror has to be rebuilt before it is thrown again.
    std::exception_ptr failure;
    try {
        co_await m_database.saveDisplayScopes(stamped);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            QString mirrorKey = key; // moved in: g++ 12 destroys a by-value argument copied in a co_await twice
            // No hand-over is passed here, so after a failed write the display state is left
            // alone.
            co_await storeMirror(config, std::move(mirrorKey));
        } catch (...) {
            // The table cannot be read either: the mirror keeps its text, the write's error is reported.
        }
        std::rethrow_exception(failure);
    }
    // A newer save of the key started meanwhile: it stores the mirror once its rows are written.
    if (!isLatest(key, mine))
        co_return KdsConfigResult{};
    co_return co_await storeMirror(config, std::move(key), std::move(handOver));
}

merrow::Task<KdsConfigResult> DisplayScopeSync::storeMirror(KdsConfigNotifier &config, QString key,
                                                            std::optional<ScopeHandOver> handOver)
{
    std::optional<DisplayScopeMirror> found;
    for (const DisplayScopeMirror &mirror : displayScopeMirrors()) {
        if (key == QLatin1String(mirror.key))
            found = mirror;
    }
    // The key must be one of displayScopeMirrors(), as the type to read and the setting to write
    // both come from that entry.
    if (!found)
        throw std::invalid_argument("not a display-scope key: " + key.toStdString());
    const QList<DisplayScope> all = co_await m_database.displayScopeDao().getByType(displayScopeTypeCode(found->type));
    const QString text = displayScopeMirrorText(all);
    std::optional<KdsStateNotifier::Batch> together;
    if (handOver) {
        // The batch opens before the hand-over writes and is released after the edit below, so the
        // state's publish finds the new mirror already in the configuration.
        together.emplace(handOver->state);
        handOver->write(handOver->state);
    }
    // The configuration's edit completes at once (it writes the preferences without waiting), so the batch
    // ends before this coroutine waits again.
    merrow::Task<KdsConfigResult> saving =
        config.edit([setting = found->setting, &text](KdsConfig &c) { c.*setting = text; });
    together.reset();
    co_return co_await std::move(saving);
}

} // namespace kds
