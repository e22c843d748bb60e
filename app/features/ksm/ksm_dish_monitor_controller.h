#pragma once

#include "core/app_export.h"
#include "core/ui/keyed_list_model.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "records/sales_detail.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

namespace kds {

class KdsOrderDisplay;
class KdsOrderLoads;
class KdsConfigNotifier;
class KdsTexts;
class KsmStateNotifier;

// One row of the dish monitor, as the table draws it.
struct KsmMonitorRow
{
    QString key;
    QString table;
    QString dish;
    QString quantity;
    QString unit;
    QString device;
    QString rush; // "" below 1
    QString state; // "正常" or "超时"
    QString orderTime;
    QString minutes;
    bool overdue = false; // level 1 or more: state and minutes in red
    QColor tint; // the row's background by level, transparent for none
    bool operator==(const KsmMonitorRow &) const = default;
};

// The dish monitor of kitchen management: every dish still to serve, one row per dish line, longest wait
// first, tinted by its waiting level. After its first frame it asks the engine for the rows and loads the
// sales; the table then follows the monitor's state, which every load and push rebuilds.
class KDS_APP_EXPORT KsmDishMonitorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // [{title, weight}] of the nine columns, left to right.
    Q_PROPERTY(QVariantList headers READ headers CONSTANT)
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)

public:
    // display and loads: the rows when the screen starts and the fresh sales; drawer: the side drawer's
    // controller (taken over).
    KsmDishMonitorController(KdsConfigNotifier &config, KsmStateNotifier &ksm, KdsTexts &texts,
                             KdsOrderDisplay &display, KdsOrderLoads &loads, AppDrawerController *drawer,
                             QObject *parent = nullptr);
    ~KsmDishMonitorController() override;

    // "2" for 2.0, "1.5" for 1.5.
    static QString quantityText(double quantity);
    // The background of a level: none at 0, light orange at 1, light red at 2, a stronger red from 3.
    static QColor tintOf(qint64 level);
    static KsmMonitorRow rowOf(const SalesDetail &line);

    QString title() const;
    QString heading() const;
    QString emptyText() const;
    bool empty() const { return m_rows.rowCount() == 0; }
    static QVariantList headers();
    QAbstractItemModel *rowsModel() { return &m_rows; }
    const QList<KsmMonitorRow> &rows() const { return m_rows.rows(); }
    AppDrawerController *drawer() const { return m_drawer; }

    // After the first frame: the rows from what is known, then a fresh load of the sales.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    KdsConfigNotifier &m_config;
    KsmStateNotifier &m_ksm;
    KdsTexts &m_texts;
    KdsOrderDisplay &m_display;
    KdsOrderLoads &m_loads;
    AppDrawerController *m_drawer = nullptr;
    KeyedListModel<KsmMonitorRow> m_rows;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
