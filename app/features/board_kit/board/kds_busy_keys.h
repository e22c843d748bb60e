#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

namespace kds {

// The keys (a card, a tile, a line) whose tapped action still waits for its dialog or its answer. A board
// shows them dimmed at once, and a second tap on a busy key sends nothing until the answer or the time
// limit: a cashier that does not answer must not collect the same write twice.
class KDS_APP_EXPORT KdsBusyKeys : public QObject
{
    Q_OBJECT

public:
    explicit KdsBusyKeys(merrow::ErrorSink errors, QObject *parent = nullptr);

    // Sorted, so that QML compares equal lists as equal.
    QStringList keys() const;
    bool contains(const QString &key) const { return m_busy.contains(key); }
    // Runs the tap's task with key busy meanwhile; a tap on a busy key is dropped.
    void run(const QString &key, std::function<merrow::Task<void>()> task);

Q_SIGNALS:
    void changed();

private:
    merrow::ErrorSink m_errors;
    QSet<QString> m_busy;
};

} // namespace kds
