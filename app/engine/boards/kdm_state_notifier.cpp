/*
 * Holds the menu board's state as one value. Each change edits a copy and hands it to replace(),
 * which stores it and emits changed() only when it differs, so repeated identical updates cause no
 * signal.
 */
#include "engine/boards/kdm_state_notifier.h"

using namespace Qt::StringLiterals;

namespace kds {

std::optional<KdmMenuItem> KdmState::currentItem() const
{
    if (menuList.isEmpty())
        return std::nullopt;
    if (currentId)
        for (const KdmMenuItem &item : menuList)
            if (item.id == *currentId)
                return item;
    // Also reached when currentId names no menu of the list; the id itself is kept, so that menu
    // is shown again once the list holds it.
    return menuList.first();
}

void KdmStateNotifier::replace(KdmState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

const KdmState &KdmStateNotifier::updateHisKdm(QList<KdmMenuItem> items)
{
    KdmState next = m_state;
    next.menuList = std::move(items);
    replace(std::move(next));
    return m_state;
}

const KdmState &KdmStateNotifier::selectCurrent(std::optional<QString> id)
{
    if (!id)
        return m_state;
    KdmState next = m_state;
    next.currentId = std::move(id);
    replace(std::move(next));
    return m_state;
}

const KdmState &KdmStateNotifier::reset()
{
    replace(KdmState());
    return m_state;
}

} // namespace kds
