/*
 * Runs tapped actions as detached tasks and holds their keys in a set while they last. changed()
 * is emitted after a key goes in and again after it comes out.
 */
#include "features/board_kit/board/kds_busy_keys.h"

#include <QPointer>
#include <QScopeGuard>

namespace kds {

KdsBusyKeys::KdsBusyKeys(merrow::ErrorSink errors, QObject *parent)
    : QObject(parent)
    , m_errors(std::move(errors))
{ }

QStringList KdsBusyKeys::keys() const
{
    QStringList keys = m_busy.values();
    keys.sort();
    return keys;
}

void KdsBusyKeys::run(const QString &key, std::function<merrow::Task<void>()> task)
{
    if (m_busy.contains(key))
        return;
    m_busy.insert(key);
    Q_EMIT changed();
    merrow::runDetached(
        [](QPointer<KdsBusyKeys> self, QString key, std::function<merrow::Task<void>()> task) -> merrow::Task<void> {
            // The guard frees the key when the task returns or throws; the QPointer covers an
            // object destroyed meanwhile.
            const auto done = qScopeGuard([self, key] {
                if (self && self->m_busy.remove(key))
                    Q_EMIT self->changed();
            });
            co_await task();
        }(QPointer(this), key, std::move(task)),
        m_errors);
}

} // namespace kds
