/*
 * Supplies QML with a singleton of colours held in code, not in settings. The getters are static,
 * so C++ can read the same values without an instance. The properties are CONSTANT and have no
 * change signal, so a QML binding would not follow a value that changed at run time.
 */
#pragma once

#include "core/app_export.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace kds {

// The fixed colours of the guest-facing screens (the kiosk's night-blue ground, the menu board's black
// stage), the same whatever the kitchen's theme preset.
class KDS_APP_EXPORT GuestPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor black READ black CONSTANT)
    Q_PROPERTY(QColor bar READ bar CONSTANT)
    Q_PROPERTY(QColor navy READ navy CONSTANT)
    Q_PROPERTY(QColor deepBlue READ deepBlue CONSTANT)
    Q_PROPERTY(QColor successGround READ successGround CONSTANT)
    Q_PROPERTY(QColor chooser READ chooser CONSTANT)
    Q_PROPERTY(QColor chooserEntry READ chooserEntry CONSTANT)
    Q_PROPERTY(QColor chosenTint READ chosenTint CONSTANT)
    Q_PROPERTY(QColor buttonGround READ buttonGround CONSTANT)

public:
    using QObject::QObject;

    static QColor black() { return QColor(0, 0, 0); }
    static QColor bar() { return QColor(0x1A, 0x1A, 0x1A); }
    static QColor navy() { return QColor(0x0D, 0x1B, 0x2A); }
    static QColor deepBlue() { return QColor(0x1B, 0x3A, 0x5C); }
    static QColor successGround() { return QColor(0xE8, 0xF5, 0xE9); }
    static QColor chooser() { return QColor(0x21, 0x21, 0x21); }
    static QColor chooserEntry() { return QColor(0x30, 0x30, 0x30); }
    // The fourth argument is the alpha, unlike an ARGB number, which has it first: 0x33 is 51 of
    // 255, an orange at 20 % opacity.
    static QColor chosenTint() { return QColor(0xFF, 0x98, 0x00, 0x33); }
    static QColor buttonGround() { return QColor(0, 0, 0, 0x8A); }
};

} // namespace kds
