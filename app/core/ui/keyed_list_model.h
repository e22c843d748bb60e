#pragma once

#include "core/app_export.h"
#include "merrow/utils/text_hash.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>

namespace kds {

// One step that turns the old order of keys into the new one. Steps apply in order, each on the list
// as the previous steps left it.
struct KeyedListStep
{
    enum class Kind { remove, move, insert };
    Kind kind = Kind::remove;
    int first = 0; // remove, move: the first row; insert: where the rows go
    int count = 0;
    // move: the row before which the block goes, counted before the move (as beginMoveRows takes it);
    // insert: the index in the new list of the first inserted row.
    int to = 0;
    bool operator==(const KeyedListStep &) const = default;
};

// How the rows of the old list become those of the new one: removals (last first), moves that keep the
// longest run of rows already in order in place, then insertions (first first). After the steps, row i
// holds the key of new row i; kept[i] tells whether it came from the old list (so its data may differ).
struct KeyedListPlan
{
    QList<KeyedListStep> steps;
    QList<bool> kept;
};

// Matches the keys of both lists (the n-th row with a key to the n-th old row with it, so repeated keys
// still move rather than flicker) and plans the steps in O(n log n), plus O(n) for each move step (a push
// moves a few cards; only a full reorder costs O(n²)).
KDS_APP_EXPORT KeyedListPlan planKeyedUpdate(const QList<QString> &oldKeys, const QList<QString> &newKeys);

// One role of a keyed list model: its name in QML, the value a row gives, and whether two rows hold the
// same value (compared on the row's own types, not through QVariant).
template <typename Row> struct KeyedRole
{
    QByteArray name;
    std::function<QVariant(const Row &)> value;
    std::function<bool(const Row &, const Row &)> same;
};

// A role read from a member of the row:  keyedRole("title", &CardRow::title)
template <typename Row, typename T> KeyedRole<Row> keyedRole(QByteArray name, T Row::*member)
{
    return {std::move(name), [member](const Row &row) { return QVariant::fromValue(row.*member); },
            [member](const Row &a, const Row &b) { return a.*member == b.*member; }};
}

// A role computed from the row:  keyedRole<CardRow>("lineCount", [](const CardRow &r) { return r.lines.size(); })
template <typename Row, typename F> KeyedRole<Row> keyedRole(QByteArray name, F compute)
{
    return {std::move(name), [compute](const Row &row) { return QVariant::fromValue(compute(row)); },
            [compute](const Row &a, const Row &b) { return compute(a) == compute(b); }};
}

// A role shown as another QML value (a map, a list) but compared on the row's own value, so that an unchanged
// row costs no conversion:  keyedRole<CardRow>("wait", &CardRow::wait, [](const Badge &b) { return b.toVariant(); })
template <typename Row, typename Get, typename F> KeyedRole<Row> keyedRole(QByteArray name, Get get, F toQml)
{
    return {std::move(name), [get, toQml](const Row &row) { return QVariant::fromValue(toQml(std::invoke(get, row))); },
            [get](const Row &a, const Row &b) { return std::invoke(get, a) == std::invoke(get, b); }};
}

// A list model of rows with stable keys (cards, tiles, chips) for QML views. setRows() takes the whole new
// list, as a controller builds it from the state, and applies only the difference: removals, moves and
// insertions of rows by key, and dataChanged, with the roles that changed, for kept rows whose data
// changed. It never resets, so delegates of unchanged cards stay as they are on every push and refresh.
//
//   KeyedListModel<CardRow> m_cards{{keyedRole("title", &CardRow::title), keyedRole("level", &CardRow::level)},
//                                   &CardRow::key};
//   m_cards.setRows(buildCards(state));          // in the controller, on every change of its slice
template <typename Row> class KeyedListModel : public QAbstractListModel
{
public:
    using KeyOf = std::function<QString(const Row &)>;

    KeyedListModel(QList<KeyedRole<Row>> roles, KeyOf keyOf, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , m_roles(std::move(roles))
        , m_keyOf(std::move(keyOf))
    { }

    const QList<Row> &rows() const { return m_rows; }

    void setRows(QList<Row> rows)
    {
        QList<QString> oldKeys;
        oldKeys.reserve(m_rows.size());
        for (const Row &row : m_rows)
            oldKeys.append(m_keyOf(row));
        QList<QString> newKeys;
        newKeys.reserve(rows.size());
        for (const Row &row : rows)
            newKeys.append(m_keyOf(row));

        const KeyedListPlan plan = planKeyedUpdate(oldKeys, newKeys);
        for (const KeyedListStep &step : plan.steps)
            apply(step, rows);
        emitChanges(plan.kept, rows);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int r = role - Qt::UserRole;
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || r < 0
            || r >= m_roles.size())
            return {};
        return m_roles.at(r).value(m_rows.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (int i = 0; i < m_roles.size(); ++i)
            names.insert(Qt::UserRole + i, m_roles.at(i).name);
        return names;
    }

    // The role number of a role name, -1 when there is none (for tests and for views that sort or filter).
    int roleOf(const QByteArray &name) const
    {
        for (int i = 0; i < m_roles.size(); ++i) {
            if (m_roles.at(i).name == name)
                return Qt::UserRole + i;
        }
        return -1;
    }

private:
    void apply(const KeyedListStep &step, QList<Row> &incoming)
    {
        const int last = step.first + step.count - 1;
        switch (step.kind) {
        case KeyedListStep::Kind::remove:
            beginRemoveRows(QModelIndex(), step.first, last);
            m_rows.remove(step.first, step.count);
            endRemoveRows();
            break;
        case KeyedListStep::Kind::move: {
            beginMoveRows(QModelIndex(), step.first, last, QModelIndex(), step.to);
            const auto begin = m_rows.begin();
            if (step.to < step.first)
                std::rotate(begin + step.to, begin + step.first, begin + step.first + step.count);
            else
                std::rotate(begin + step.first, begin + step.first + step.count, begin + step.to);
            endMoveRows();
            break;
        }
        case KeyedListStep::Kind::insert:
            beginInsertRows(QModelIndex(), step.first, last);
            m_rows.insert(step.first, step.count, Row());
            for (int i = 0; i < step.count; ++i)
                m_rows[step.first + i] = std::move(incoming[step.to + i]);
            endInsertRows();
            break;
        }
    }

    // Replaces kept rows whose data changed and reports them, one dataChanged per run of neighbouring rows
    // that changed in the same roles.
    void emitChanges(const QList<bool> &kept, QList<Row> &incoming)
    {
        QList<int> runRoles;
        int runFirst = -1;
        const auto flush = [&](int end) {
            if (runFirst >= 0)
                Q_EMIT dataChanged(index(runFirst), index(end - 1), runRoles);
            runFirst = -1;
        };
        for (int i = 0; i < m_rows.size(); ++i) {
            QList<int> changed;
            if (kept.at(i)) {
                for (int r = 0; r < m_roles.size(); ++r) {
                    if (!m_roles.at(r).same(m_rows.at(i), incoming.at(i)))
                        changed.append(Qt::UserRole + r);
                }
                // Data outside the roles is kept up to date too, without telling the views.
                m_rows[i] = std::move(incoming[i]);
            }
            if (runFirst >= 0 && !changed.isEmpty() && changed == runRoles)
                continue;
            flush(i);
            if (!changed.isEmpty()) {
                runFirst = i;
                runRoles = std::move(changed);
            }
        }
        flush(int(m_rows.size()));
    }

    QList<KeyedRole<Row>> m_roles;
    KeyOf m_keyOf;
    QList<Row> m_rows;
};

// The row models inside the cards of a keyed list (the dish rows of an order card): one model per card key
// for as long as the card is listed, so that the card's role names the same model throughout and its rows
// update in place.
template <typename Row> class KeyedRowModels
{
public:
    KeyedRowModels(std::function<QList<KeyedRole<Row>>()> roles, typename KeyedListModel<Row>::KeyOf keyOf,
                   QObject *owner)
        : m_roles(std::move(roles))
        , m_keyOf(std::move(keyOf))
        , m_owner(owner)
    { }

    // The model of a card's rows; null for a card that is not listed.
    KeyedListModel<Row> *of(const QString &cardKey) const { return m_models.value(cardKey); }

    // Sets the rows of every listed card, keyOf and rowsOf read from each card. Call it before the cards are
    // set, so that a card the list adds finds its rows ready; the models of cards no longer listed go once
    // their delegates have let go of them.
    template <typename Card, typename CardKey, typename RowsOf>
    void setRows(const QList<Card> &cards, CardKey cardKey, RowsOf rowsOf)
    {
        merrow::TextSet listed;
        for (const Card &card : cards) {
            const QString key = std::invoke(cardKey, card);
            listed.insert(key);
            KeyedListModel<Row> *&rows = m_models[key];
            if (!rows)
                rows = new KeyedListModel<Row>(m_roles(), m_keyOf, m_owner);
            rows->setRows(std::invoke(rowsOf, card));
        }
        for (auto it = m_models.begin(); it != m_models.end();) {
            if (listed.contains(it.key())) {
                ++it;
                continue;
            }
            it.value()->deleteLater();
            it = m_models.erase(it);
        }
    }

private:
    std::function<QList<KeyedRole<Row>>()> m_roles;
    typename KeyedListModel<Row>::KeyOf m_keyOf;
    QObject *m_owner;
    merrow::TextHash<KeyedListModel<Row> *> m_models;
};

} // namespace kds
