/*
 * Holds what the pickup and queue-calling boards show and signals when it changes. The field
 * setters all pass through set(), which publishes only a value that differs, while notifyCall()
 * publishes every time. Each method returns a reference to the one held state, so what a caller
 * keeps from it follows later updates.
 */
#include "engine/boards/kqd_state_notifier.h"

#include "core/log/log.h"

using namespace Qt::StringLiterals;

namespace kds {

template <typename T> const KqdState &KqdStateNotifier::set(T KqdState::*field, T value)
{
    // An equal value ends here, so a list loaded again unchanged emits nothing.
    if (m_state.*field == value)
        return m_state;
    m_state.*field = std::move(value);
    Q_EMIT changed();
    return m_state;
}

const KqdState &KqdStateNotifier::updateKqdSalesh(QList<Salesh> list)
{
    return set(&KqdState::kqdSalesh, std::move(list));
}

const KqdState &KqdStateNotifier::updateKqdQueue(QList<Salesh> list)
{
    return set(&KqdState::kqdQueue, std::move(list));
}

const KqdState &KqdStateNotifier::updateKqdProduct(QList<Salesh> list)
{
    return set(&KqdState::kqdProduct, std::move(list));
}

const KqdState &KqdStateNotifier::updateKqdCrossout(QList<Salesh> list)
{
    return set(&KqdState::kqdCrossout, std::move(list));
}

const KqdState &KqdStateNotifier::updateKqdList(QList<QList<Salesh>> lists)
{
    return set(&KqdState::kqdList, std::move(lists));
}

const KqdState &KqdStateNotifier::updateCallNumberList(QList<CalledNumber> list)
{
    return set(&KqdState::callNumberList, std::move(list));
}

const KqdState &KqdStateNotifier::updateShowQueueOrderList(Pages<QueueOrder> pages)
{
    return set(&KqdState::showQueueOrderList, std::move(pages));
}

const KqdState &KqdStateNotifier::notifyCall(QueueCall call)
{
    const qint64 before = m_state.callEventNonce;
    Log::info(u"[KQD] notifyCall 触发"_s, Json{{"callInfo", call.logForm}, {"callEventNonce_before", before}});
    // Call and count are both stored before changed() goes out: a listener that sees the nonce
    // move from 4 to 5 already finds the new call in lastCall.
    m_state.lastCall = std::move(call);
    m_state.callEventNonce = before + 1;
    Q_EMIT changed();
    Log::info(u"[KQD] notifyCall 完成"_s, Json{{"callEventNonce_after", m_state.callEventNonce}});
    return m_state;
}

const KqdState &KqdStateNotifier::reset()
{
    // The nonce returns to 0 too, so a listener has to test it for a difference, not for growth.
    if (m_state == KqdState())
        return m_state;
    m_state = KqdState();
    Q_EMIT changed();
    return m_state;
}

} // namespace kds
