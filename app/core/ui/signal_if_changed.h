#pragma once

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QVariantList>

namespace kds {

// Emits `signal` of `object` only when a property that it notifies holds another value than when it was
// last emitted (kept in `shown`). QML reads again every property of a signal it receives, and the lists,
// maps and strings it reads become new script objects: a signal that changed nothing would only make
// garbage for the QML collector (a frame's worth of sweep on a busy board).
//   signalIfChanged(this, &BoardController::changed, m_shownValues);
template <typename T> QVariantList notifiedValues(T *object, void (T::*signal)())
{
    const QMetaMethod notify = QMetaMethod::fromSignal(signal);
    const QMetaObject *meta = object->metaObject();
    QVariantList values;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal() && property.notifySignal() == notify)
            values.append(property.read(object));
    }
    return values;
}

template <typename T> void signalIfChanged(T *object, void (T::*signal)(), QVariantList &shown)
{
    QVariantList values = notifiedValues(object, signal);
    if (values == shown)
        return;
    shown = std::move(values);
    Q_EMIT(object->*signal)();
}

} // namespace kds
