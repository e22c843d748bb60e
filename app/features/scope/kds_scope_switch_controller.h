#pragma once

#include "core/app_export.h"
#include "core/ui/keyed_list_model.h"
#include "features/scope/display_scope_rows.h"
#include "features/scope/display_scope_save.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QQmlEngine>

namespace kds {

// The category and the table scope screens: one switch per category (or table) of the last order load,
// read once when the screen opens; save stores the choice (table and hidden map) and the board follows at
// once. Changes stay on the screen until saved.
class KDS_APP_EXPORT KdsScopeSwitchController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString quickActionsText READ quickActionsText CONSTANT)
    Q_PROPERTY(QString showAllText READ showAllText CONSTANT)
    Q_PROPERTY(QString hideAllText READ hideAllText CONSTANT)
    Q_PROPERTY(QString saveText READ saveText CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // roles: id, title (a table's area follows in brackets), subtitle (a table's codes), shown
    Q_PROPERTY(QAbstractItemModel *rows READ rowModel CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // BG_BLACK: the page and its cards in the kitchen's dark palette.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    enum class Kind { category, table };

    KdsScopeSwitchController(Kind kind, ScopeSession session, QObject *parent = nullptr);

    QString title() const;
    QString quickActionsText() const;
    QString showAllText() const;
    QString hideAllText() const;
    QString saveText() const;
    QString emptyText() const;
    QAbstractItemModel *rowModel() { return &m_model; }
    const QList<ScopeSwitchRow> &rows() const { return m_model.rows(); }
    bool saving() const { return m_save->busy(); }
    bool dark() const;

    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void setAll(bool shown);
    // Ignored while a save runs.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void savingChanged();
    void darkChanged();

private:
    [[nodiscard]] merrow::Task<void> runSave();
    QString text(TextKey key) const;

    Kind m_kind;
    ScopeSession m_session;
    KeyedListModel<ScopeSwitchRow> m_model;
    ScreenAction *m_save = nullptr;
    QVariantList m_shownLook;
};

} // namespace kds
