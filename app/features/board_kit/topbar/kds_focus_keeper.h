#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace kds {

// Keeps the keyboard focus in the scanner's field: after every tap anywhere in the field's window outside
// the field, the field takes the focus back (unless the tap put it into another text field, such as a
// dialog's) and tappedOutside() is reported, so that the field can hide the on-screen keyboard. A barcode
// scanner types like a keyboard, so a scan made after any tap on the board still lands in the field.
class KDS_APP_EXPORT KdsFocusKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *field READ field WRITE setField NOTIFY fieldChanged)

public:
    explicit KdsFocusKeeper(QObject *parent = nullptr);
    ~KdsFocusKeeper() override;

    QQuickItem *field() const { return m_field; }
    void setField(QQuickItem *field);

    // Gives the field the focus when it is on screen.
    Q_INVOKABLE void reclaim();

Q_SIGNALS:
    void fieldChanged();
    void tappedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);
    void afterTap();

    QPointer<QQuickItem> m_field;
    QPointer<QQuickWindow> m_window;
};

} // namespace kds
