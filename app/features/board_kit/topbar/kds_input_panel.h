#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QQmlEngine>

namespace kds {

// The system's own on-screen keyboard, as the search field asks for it: shown when the cook taps the
// field or its keyboard button, hidden otherwise, so that a barcode scanner types into a focused field
// with no keyboard over the board. A hide request never moves the focus. The default asks Qt's input
// method (a no-op where no on-screen keyboard exists); tests record the requests instead.
class KDS_APP_EXPORT KdsInputPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by the controllers")

public:
    explicit KdsInputPanel(QObject *parent = nullptr);

    Q_INVOKABLE virtual void show();
    Q_INVOKABLE virtual void hide();
};

} // namespace kds
