import QtQuick
import QtQuick.Controls.Basic
import Kds

// A switch row of a form.
FormControlRow {
    id: row
    property bool checked
    signal toggled(bool on)

    Switch {
        checked: row.checked
        onToggled: row.toggled(checked)
    }
}
