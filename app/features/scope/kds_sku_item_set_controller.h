#pragma once

#include "core/app_export.h"
#include "core/ui/dialog_service.h"
#include "core/ui/keyed_list_model.h"
#include "features/scope/display_scope_rows.h"
#include "features/scope/display_scope_save.h"
#include "records/kds_models.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

// The batch timeout dialog's field: minutes typed as text, read when the dialog is confirmed.
class KDS_APP_EXPORT SkuBatchTimeoutController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the dish settings screen")
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit SkuBatchTimeoutController(QString label, QObject *parent = nullptr);

    QString label() const { return m_label; }
    QString text() const { return m_text; }
    Q_INVOKABLE void setText(const QString &text);

Q_SIGNALS:
    void textChanged();

private:
    QString m_label;
    QString m_text = QStringLiteral("15");
};

// The dish settings screen: per dish of the cashier's menu, whether this display shows it and its timeout
// in minutes, under tabs of the cashier's categories. Save sends the whole list to the cashier first; only
// when it accepts is the visibility stored locally and the timeouts handed to the display state.
class KDS_APP_EXPORT KdsSkuItemSetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString showAllText READ showAllText CONSTANT)
    Q_PROPERTY(QString hideAllText READ hideAllText CONSTANT)
    Q_PROPERTY(QString batchTimeText READ batchTimeText CONSTANT)
    Q_PROPERTY(QString saveText READ saveText CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString nameHeader READ nameHeader CONSTANT)
    Q_PROPERTY(QString timeoutHeader READ timeoutHeader CONSTANT)
    Q_PROPERTY(QString visibleHeader READ visibleHeader CONSTANT)
    // [{name, selected}]
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    // The current tab's dishes; roles: key, name, minutes, shown
    Q_PROPERTY(QAbstractItemModel *rows READ rowModel CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // BG_BLACK: the page and its rows in the kitchen's dark palette.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    static inline const qint64 defaultMinutes = 15;

    explicit KdsSkuItemSetController(ScopeSession session, QObject *parent = nullptr);

    QString title() const;
    QString showAllText() const;
    QString hideAllText() const;
    QString batchTimeText() const;
    QString saveText() const;
    QString emptyText() const;
    QString nameHeader() const;
    QString timeoutHeader() const;
    QString visibleHeader() const;
    QVariantList tabs() const;
    QAbstractItemModel *rowModel() { return &m_model; }
    bool saving() const { return m_save->busy(); }
    bool dark() const;
    const QList<DishScopeRow> &allRows() const { return m_rows; }
    const QList<DishScopeRow> &tabRows() const { return m_model.rows(); }

    Q_INVOKABLE void selectTab(int index);
    // Rows count within the current tab.
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void setAll(bool shown);
    // A typed minutes text: a whole number above 0 is taken at once (true); anything else waits.
    Q_INVOKABLE bool typeMinutes(int row, const QString &text);
    // Asks for minutes and gives them to every dish of the current tab.
    Q_INVOKABLE void batchTimeout();
    // Ignored while a save runs.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void tabsChanged();
    void savingChanged();
    void darkChanged();

private:
    struct Tab
    {
        QString id;
        QString name;
    };
    // The current tab's rows from all rows.
    void filter();
    void editTab(const std::function<void(DishScopeRow &)> &edit);
    [[nodiscard]] merrow::Task<void> runBatch();
    [[nodiscard]] merrow::Task<void> runSave();
    KdsDevice deviceRecord() const;
    QString text(TextKey key) const;

    ScopeSession m_session;
    QList<DishScopeRow> m_rows;
    QList<Tab> m_tabs;
    int m_selected = 0;
    KeyedListModel<DishScopeRow> m_model;
    ScreenAction *m_save = nullptr;
    QVariantList m_shownLook;
};

} // namespace kds
