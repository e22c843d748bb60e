#pragma once

#include "core/app_export.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_board_pages.h"
#include "engine/orders/kds_enrichment.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_state.h"

#include <QObject>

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

// How a redisplay was asked for: refresh republishes the raw lines first, source names the caller (it
// only changes the logging), withOutPaging also recomputes the history pages.
struct KdsShowDataOptions
{
    bool refresh = false;
    QString source = {};
    bool withOutPaging = false;
};

// The order engine's redisplay: from the display state it decides what each kitchen board shows and in
// which pages (filters, enrichment, timeout levels, grouping by dish, table and order, split-board
// aggregates), the dish monitor's rows and the served history's pages, and announces dishes that run
// over time. It follows the configuration by itself: every change redisplays, and a change of the device's
// mode first empties the display state and the customer displays' states, so the new mode starts clean.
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
    // Recomputes every page of the kitchen boards from the display state and publishes them; in the dish
    // monitor mode the monitor's rows instead, in the other modes nothing.
    void getShowData(ShowDataOptions options = {});
    // The two history page lists from the last computation, published only when they changed.
    void refreshOutPagingData();
    void onSearch(QString text);
    // The dish monitor's rows from the display state.
    void getKsmList();

    // --- scope and filters ---
    const KdsDisplayScope &displayScope();
    HideMap parseJsonMap(const std::optional<QString> &text);
    // The recently added lines (within KDS_ADD_DISH_WINDOW minutes) for the added-dish filter.
    QSet<QString> computeAddDishIds();
    const KdsOverdueLines &timeoutDetails() const { return m_timeoutDetails; }
    int positiveLevelCount() const { return m_positiveLevels; }
    QString getTableName(const SalesDetail &line, const KdsLocalizations &texts) const;
    // One log line each for the categories and the tables this display shows.
    void logDeviceDisplayScope();

    void announceTimeout();

private:
    const KdsState &state() const;
    const KdsConfig &config() const;
    bool makeMode() const;
    void onConfigChanged();

    void getShowDataByNormal(const QList<Shared<Salesh>> &orders, const QList<KdsLine> &lines,
                             const QList<Shared<SalesTable>> &tables, const QString &source, bool withOutPaging);
    void getShowDataBySplit(const QList<Shared<Salesh>> &orders, const QList<KdsLine> &lines,
                            const QList<Shared<SalesTable>> &tables, const QString &source);
    void publishOrderPages(const QList<Shared<Salesh>> &orders);
    void logShowSummary(const QString &source, int lineCount, int tableCount, bool split);

    Deps m;
    SysModelType m_mode; // the device's mode as last seen, to tell a change of it
    bool m_shown = false; // whether the boards were computed once
    KdsScopeCache m_scope;
    KdsLineEnricher m_enricher;
    KdsOrderAggMap m_salesAggMap;
    KdsTablePagesMemo m_tablePagesMemo; // the last pages, so that a redisplay rebuilds only what changed
    KdsOrderPagesMemo m_orderPagesMemo;
    QHash<QString, QString> m_salesTableNameMap;
    QList<KdsLine> m_outDetailList;
    QList<KdsLine> m_makeDetailList;
    KdsOverdueLines m_timeoutDetails;
    int m_positiveLevels = 0;
    QSet<QString> m_announcedTimeoutIds;
    int m_lastTimeoutCount = -1;
};

} // namespace kds
