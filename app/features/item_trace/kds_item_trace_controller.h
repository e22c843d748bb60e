#pragma once

#include "core/app_export.h"
#include "core/l10n/screen_texts.h"
#include "core/router/screen_tools.h"
#include "core/ui/keyed_list_model.h"
#include "features/item_trace/item_trace_timelines.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace merrow {
class Clock;
}

namespace kds {

class KdsConfigNotifier;
class KdsDatabase;
class KdsStateNotifier;

// The lower bounds of a search, in the order of the drop-down.
enum class ItemTraceRange { today, days3, days7, all };

// One timeline card as the list shows it.
struct ItemTraceCardRow
{
    QString key;
    QString title;
    QString subtitle;
    QStringList anomalies;
    // [{time, label, color, text}], oldest first.
    QVariantList lines;
};

// The item trace's own texts (Chinese in every language).
class KDS_APP_EXPORT KdsItemTraceTexts : public ScreenTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the item trace")
    Q_PROPERTY(QString byItem MEMBER byItem NOTIFY changed)
    Q_PROPERTY(QString byOrder MEMBER byOrder NOTIFY changed)
    Q_PROPERTY(QString clear MEMBER clear NOTIFY changed)
    Q_PROPERTY(QString copyAll MEMBER copyAll NOTIFY changed)
    Q_PROPERTY(QString copyTimeline MEMBER copyTimeline NOTIFY changed)
    Q_PROPERTY(QString itemHint MEMBER itemHint NOTIFY changed)
    Q_PROPERTY(QString onlyAnomalies MEMBER onlyAnomalies NOTIFY changed)
    Q_PROPERTY(QString orderHint MEMBER orderHint NOTIFY changed)
    Q_PROPERTY(QString search MEMBER search NOTIFY changed)
    Q_PROPERTY(QString tableHint MEMBER tableHint NOTIFY changed)
    Q_PROPERTY(QString title MEMBER title NOTIFY changed)

public:
    explicit KdsItemTraceTexts(KdsTexts &texts, QObject *parent = nullptr)
        : ScreenTexts(texts, parent)
    {
        load();
    }

    QString title;
    QString copyAll;
    QString itemHint;
    QString tableHint;
    QString orderHint;
    QString search;
    QString clear;
    QString byItem;
    QString byOrder;
    QString onlyAnomalies;
    QString copyTimeline;

protected:
    void reload(const KdsLocalizations &t) override;
};

// The item trace screen: searches the local trace by dish, table and order number within a time range and
// shows the rows as timelines by dish line or by order, anomalies flagged, with copies to the clipboard.
// Each search is tagged: an answer older than the newest search is dropped, so a slow early search cannot
// overwrite a later one.
class KDS_APP_EXPORT KdsItemTraceController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString itemText READ itemText WRITE setItemText NOTIFY fieldsChanged)
    Q_PROPERTY(QString tableText READ tableText WRITE setTableText NOTIFY fieldsChanged)
    Q_PROPERTY(QString orderText READ orderText WRITE setOrderText NOTIFY fieldsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(bool canCopyAll READ canCopyAll NOTIFY changed)
    Q_PROPERTY(bool byOrder READ byOrder NOTIFY changed)
    Q_PROPERTY(bool onlyAnomalies READ onlyAnomalies NOTIFY changed)
    Q_PROPERTY(int timeRange READ timeRange NOTIFY changed)
    // "loading", "hint", "list", "empty" or "noAnomaly": the first of the body's cases that applies.
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QStringList timeRangeLabels READ timeRangeLabels CONSTANT)
    // The screen's fixed texts by name (title, hints, buttons, tooltips).
    Q_PROPERTY(kds::KdsItemTraceTexts *texts READ texts CONSTANT)
    Q_PROPERTY(QAbstractItemModel *timelines READ timelinesModel CONSTANT)

public:
    // config and state: what the serve-printing anomaly reads (the print switches, the local printers).
    KdsItemTraceController(ScreenTools tools, KdsDatabase &database, KdsConfigNotifier &config, KdsStateNotifier &state,
                           merrow::Clock &clock, QObject *parent = nullptr);

    QString itemText() const { return m_item; }
    QString tableText() const { return m_table; }
    QString orderText() const { return m_order; }
    void setItemText(const QString &text);
    void setTableText(const QString &text);
    void setOrderText(const QString &text);
    bool loading() const { return m_loading; }
    bool canClear() const;
    bool canCopyAll() const { return !m_results.isEmpty(); }
    bool byOrder() const { return m_byOrder; }
    bool onlyAnomalies() const { return m_onlyAnomalies; }
    int timeRange() const { return int(m_range); }
    QString body() const;
    QString bodyText() const;
    static QStringList timeRangeLabels();
    KdsItemTraceTexts *texts() const { return m_texts; }
    QAbstractItemModel *timelinesModel() { return &m_timelines; }
    const QList<ItemTraceCardRow> &timelineRows() const { return m_timelines.rows(); }
    const QList<ItemTraceLog> &results() const { return m_results; }

    // The lower bound of a range at this moment: from the local midnight that began today.
    static std::optional<qint64> fromMsOf(ItemTraceRange range, qint64 nowMs);
    // Every timeline of the current result, whatever the anomaly switch, in the order shown.
    QList<ItemTraceGroup> allGroups() const;

    // The search button and the fields' submit: nothing with three blank fields.
    Q_INVOKABLE void search();
    // Empties the fields, the result and the anomaly switch; grouping and range stay.
    Q_INVOKABLE void clearAll();
    // A new range; searched again at once when a search has finished.
    Q_INVOKABLE void setTimeRange(int index);
    Q_INVOKABLE void setByOrder(bool byOrder);
    Q_INVOKABLE void setOnlyAnomalies(bool on);
    Q_INVOKABLE void copyAll();
    Q_INVOKABLE void copyTimeline(const QString &key);
    // Regroups the stored rows (the waiting anomaly follows the clock).
    Q_INVOKABLE void redraw();

Q_SIGNALS:
    void changed();
    void fieldsChanged();

private:
    [[nodiscard]] merrow::Task<void> runSearch(quint64 tag, QString item, std::optional<qint64> fromMs, QString order,
                                               QString table);
    void copy(const QString &text, const QString &notice);
    ItemTraceRuleInputs ruleInputs() const;

    ScreenTools m_tools;
    KdsItemTraceTexts *m_texts = new KdsItemTraceTexts(m_tools.texts, this);
    KdsDatabase &m_database;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    merrow::Clock &m_clock;
    QString m_item;
    QString m_table;
    QString m_order;
    QList<ItemTraceLog> m_results;
    bool m_loading = false;
    bool m_searched = false;
    bool m_byOrder = false;
    bool m_onlyAnomalies = false;
    ItemTraceRange m_range = ItemTraceRange::today;
    quint64 m_searchTag = 0; // the newest search; older answers are dropped
    int m_shownCount = 0; // timelines the list holds
    KeyedListModel<ItemTraceCardRow> m_timelines;
};

} // namespace kds
