#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include "merrow/core/task.h"
#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class DialogService;
class KdsConfigNotifier;
class KdsTexts;
class KdsOrderLoads;
class KdsStateNotifier;
struct KdsConfig;
struct KdsState;

// The counts of the dashboard, over every line, order and table the display holds (before scope,
// filters and paging).
struct KDS_APP_EXPORT KdsDashboardCounts
{
    int pendingLines = 0; // not fully sent out
    int servedLines = 0; // fully sent out
    int orders = 0;
    int tables = 0;
    // Orders of which nothing is sent out or in making yet, by sale type.
    int newTakeoutOrders = 0;
    int newDineInOrders = 0;

    static KdsDashboardCounts of(const KdsState &state);
    bool operator==(const KdsDashboardCounts &) const = default;
};

// The dashboard: the main settings at a glance, the counts of the current orders, who is logged in, and
// two quick actions (reload the orders; reset the configuration, after a confirmation).
class KDS_APP_EXPORT KdsDashboardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title CONSTANT)
    // The card headings and the chips' labels, in page order.
    Q_PROPERTY(QStringList headings READ headings CONSTANT)
    Q_PROPERTY(QString refreshText READ refreshText CONSTANT)
    Q_PROPERTY(QString resetText READ resetText CONSTANT)
    // [{label, value}]
    Q_PROPERTY(QVariantList systemRows READ systemRows NOTIFY changed)
    // [{label, count, color, tint}], two rows of three.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // [{label, value}]
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY changed)

public:
    KdsDashboardController(DialogService &dialogs, KdsTexts &texts, merrow::ErrorSink errors, KdsConfigNotifier &config,
                           KdsStateNotifier &state, KdsOrderLoads &loads, QObject *parent = nullptr);

    static QString title();
    static QStringList headings();
    static QString refreshText();
    static QString resetText();
    QVariantList systemRows() const;
    QVariantList tiles() const;
    QVariantList deviceRows() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void resetConfig();
    // Asks first; a declined question changes nothing.
    [[nodiscard]] merrow::Task<void> confirmAndReset();

Q_SIGNALS:
    void changed();

private:
    DialogService &m_dialogs;
    KdsTexts &m_texts;
    merrow::ErrorSink m_errors;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    KdsOrderLoads &m_loads;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
