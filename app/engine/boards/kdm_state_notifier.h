#pragma once

#include "core/app_export.h"
#include "records/kdm_menu_item.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace kds {

struct KDS_APP_EXPORT KdmState
{
    QList<KdmMenuItem> menuList;
    std::optional<QString> currentId;

    // The menu on screen: the one named by currentId, else the first; nothing without menus.
    std::optional<KdmMenuItem> currentItem() const;

    bool operator==(const KdmState &) const = default;
};

// The digital menu board's state: every menu the cashier offers and which one is on screen.
class KDS_APP_EXPORT KdmStateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const KdmState &state() const { return m_state; }

    // Replaces the menus; the current id stays, even when it names no menu of the new list.
    const KdmState &updateHisKdm(QList<KdmMenuItem> items);
    // Sets the current menu id; nothing keeps the previous choice.
    const KdmState &selectCurrent(std::optional<QString> id);
    const KdmState &reset();

Q_SIGNALS:
    void changed();

private:
    void replace(KdmState next);
    KdmState m_state;
};

} // namespace kds
