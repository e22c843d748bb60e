#pragma once

#include "core/app_export.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_board_pages.h"
#include "engine/orders/kds_enrichment.h"
#include "engine/orders/kds_show_compute.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_state.h"
#include "merrow/core/aside_thread.h"

#include <QObject>
#include <array>
#include <memory>

namespace merrow {
class Clock;
}

namespace kds {

class KdmStateNotifier;
class KdsConfigNotifier;
class KdsLocalizations;
class KdsStateNotifier;
class KqdStateNotifier;
class KsmStateNotifier;

// How a redisplay was asked for: source names the caller (it only changes the logging).
struct KdsShowDataOptions
{
    QString source = {};
};

// What the screens write into the display state that the redisplay reads besides the orders: the board's
// filters, its search and scanned code, and the per-dish settings.
struct KdsShownInputs
{
    QString searchText;
    QString barcode;
    TakeoutFilter takeout = TakeoutFilter::all;
    DishStatusFilter dishStatus = DishStatusFilter::all;
    QList<KdsDeviceItem> deviceItems;

    static KdsShownInputs of(const KdsState &state);
    bool operator==(const KdsShownInputs &) const = default;
};

// The order engine's redisplay: from the display state it decides what each kitchen board shows and in
// which pages (filters, enrichment, timeout levels, grouping by dish, table and order, split-board
// aggregates), the dish monitor's rows and the served history's pages, and announces dishes that run
// over time. It follows the configuration by itself: every change redisplays, and a change of the device's
// mode first empties the display state and the customer displays' states, so the new mode starts clean.
// It follows what the screens write into the display state in the same way (KdsShownInputs): a filter
// chip, a keystroke in the search or a scanned code redisplays once, in the publish of the write itself.
// The loads, pushes and writes of the orders redisplay themselves (the source of each is logged).
// A store of at least asideLines() raw lines (half as many with nothing kept to build on) is computed off the UI
// thread and written when it comes back, if what it was computed from (the orders, the screens' choices, the
// settings) still holds: else it is neither written nor announced, and the redisplay runs again over what holds now
// (on the UI thread after two stale results in a row, so that pushes faster than a computation aside still show).
// A redisplay asked for meanwhile runs once after it, so that the last state is what shows in the end.
class KDS_APP_EXPORT KdsOrderDisplay : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        KdsStateNotifier &state;
        KdsConfigNotifier &config;
        KdsAnnouncements &audio;
        KqdStateNotifier &kqd;
        KsmStateNotifier &ksm;
        KdmStateNotifier &kdm;
        merrow::Clock &clock;
    };

    explicit KdsOrderDisplay(Deps deps, QObject *parent = nullptr);
    ~KdsOrderDisplay() override;

    using ShowDataOptions = KdsShowDataOptions;
    // Recomputes every page of the kitchen boards, the served history's included, from the display state and
    // publishes what changed; in the dish monitor mode the monitor's rows instead, in the other modes nothing.
    // For a large store the pages come later (computingAside() until then; shown() once written).
    void getShowData(ShowDataOptions options = {});
    // Whether a redisplay is being computed off the UI thread (or one asked meanwhile still waits for it).
    bool computingAside() const { return m_computingAside; }
    // The raw lines from which a redisplay is computed off the UI thread (half as many for one with nothing kept to
    // build on: the first, or the first after a reload).
    static qsizetype asideLines() { return s_asideLines; }
    static void setAsideLines(qsizetype lines) { s_asideLines = lines; }
    // The dish monitor's rows from the display state.
    void getKsmList();

    // --- scope and filters ---
    const KdsDisplayScope &displayScope();
    HideMap parseJsonMap(const std::optional<QString> &text);
    // The recently added lines (within KDS_ADD_DISH_WINDOW minutes) for the added-dish filter.
    QSet<QString> computeAddDishIds();
    // The ids of the lines overdue at the last computation of the boards, in the order it met them (none while one
    // is computed aside).
    QStringList overdueIds() const;
    int positiveLevelCount() const { return m_positiveLevels; }
    QString getTableName(const SalesDetail &line, const KdsLocalizations &texts) const;
    // One log line each for the categories and the tables this display shows.
    void logDeviceDisplayScope();

Q_SIGNALS:
    // The pages of a redisplay of the kitchen boards were written into the display state.
    void shown();

private:
    static std::array<std::optional<QString>, 3> scopeMapsOf(const KdsConfig &config);
    const KdsState &state() const;
    const KdsConfig &config() const;
    bool makeMode() const;
    void onConfigChanged();
    void onStatePublishing(unsigned slices);

    // What a redisplay of the kitchen boards reads, taken now.
    KdsShowInputs showInputs(const QString &source);
    // What a redisplay computed aside was computed from, to tell whether its result still holds when it comes back
    // (the clock aside: a result a moment old is current).
    struct ShowBasis
    {
        QList<KdsLine> lines;
        QList<Shared<Salesh>> orders;
        QList<Shared<SalesTable>> tables;
        QList<Category> categories;
        QList<StoreArea> areas;
        KdsShownInputs shown;
        KdsConfig config;
    };
    ShowBasis basisNow() const;
    bool isCurrent(const ShowBasis &basis) const;
    // Writes a computed redisplay into the display state in one publish, with its log lines and announcements.
    enum class Made { here, aside };
    void apply(KdsShowOutcome outcome, Made made);
    [[nodiscard]] merrow::Task<void> computeAside(KdsShowInputs inputs);
    // The redisplay asked for while one was computed aside.
    void runWaiting();
    void logShowSummary(const KdsShowOutcome &outcome);
    // Announces the overdue lines not announced yet.
    void announceTimeout(const KdsOverdueLines &overdue);

    Deps m;
    SysModelType m_mode; // the device's mode as last seen, to tell a change of it
    // The display-scope maps as last seen, to name a scope page's save in the log.
    std::array<std::optional<QString>, 3> m_scopeMaps;
    bool m_shown = false; // whether the boards were computed once
    KdsShownInputs m_inputs; // what the last computation read of the screens' writes
    KdsScopeCache m_scope;
    // The last pages and enriched lines, so that a redisplay rebuilds only what changed; only the computation
    // running touches them (off the UI thread while computingAside()).
    std::shared_ptr<KdsShowMemos> m_memos = std::make_shared<KdsShowMemos>();
    // Creation times read on the UI thread (the dish monitor, the added-dish ids), apart from the memos.
    KdsLineEnricher m_times;
    int m_positiveLevels = 0;
    QSet<QString> m_announcedTimeoutIds;
    int m_lastTimeoutCount = -1;
    bool m_computingAside = false;
    qint64 m_freedMs = 0; // when the free memory was last given back after a redisplay (monotonic)
    static constexpr qint64 kFreeMemoryEveryMs = 5'000;
    qint64 m_freeUntilMs = -1; // given back after redisplays until then: a while after one made aside or a load
    static constexpr qint64 kFreeMemoryForMs = 30'000;
    static constexpr qsizetype kLargeStoreLines = 2000;
    bool m_storeReplaced = false; // the store was replaced since the last pages were written
    int m_staleAside = 0; // the results computed aside in a row that came back stale
    static constexpr int kStaleAsideLimit = 2;
    std::optional<ShowDataOptions> m_waiting; // asked while computing aside: the last source
    // Below it a push's redisplay costs the UI thread less than 100 ms on two cores, and the push reaches the screen
    // sooner than through a hand-off (measured over the real window: 3,000 lines computed here came up 2–6 ms
    // sooner at the median and p90, and never half a second late). Half of it for a redisplay with nothing kept.
    static inline qsizetype s_asideLines = 4000;
    merrow::AsideThread m_aside; // goes first: a computation running ends, and nothing resumes on this display
};

} // namespace kds
