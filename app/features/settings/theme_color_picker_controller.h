#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class SettingsNotifier;

// The theme colour picker: the six presets as swatches, the one whose id the application settings hold
// marked; a tap selects that preset for the whole application.
class KDS_APP_EXPORT ThemeColorPickerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")
    // [{id, name, color, selected}] in the presets' order.
    Q_PROPERTY(QVariantList swatches READ swatches NOTIFY changed)

public:
    ThemeColorPickerController(SettingsNotifier &settings, merrow::ErrorSink errors, QObject *parent = nullptr);

    QVariantList swatches() const;
    // The index of the selected swatch, -1 when the held id is none of the presets.
    int selectedIndex() const;

    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void changed();

private:
    SettingsNotifier &m_settings;
    merrow::ErrorSink m_errors;
};

} // namespace kds
