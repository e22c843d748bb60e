/*
 * Keeps the dish monitor's rows and emits changed() only when an update or reset really alters
 * them.
 */
#include "engine/boards/ksm_state_notifier.h"

namespace kds {

const KsmState &KsmStateNotifier::updateKdhList(QList<SalesDetail> rows)
{
    if (rows == m_state.kdhList)
        return m_state;
    m_state.kdhList = std::move(rows);
    Q_EMIT changed();
    return m_state;
}

const KsmState &KsmStateNotifier::reset()
{
    return updateKdhList({});
}

} // namespace kds
