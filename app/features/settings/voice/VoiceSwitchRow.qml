import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// A setting that is on or off: its title, an optional grey subtitle and a switch.
RowLayout {
    id: row
    property string title
    property string subtitle
    property bool checked
    signal toggled(bool on)
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label { Layout.fillWidth: true; text: row.title; color: Theme.onSurface; font.pixelSize: 16 }
        Label {
            visible: row.subtitle.length > 0
            text: row.subtitle
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Switch {
        checked: row.checked
        onToggled: row.toggled(checked)
    }
}
