import QtQuick
import QtQuick.Controls.Basic
import Kds

// A colour row of a form: a swatch of the colour showing its value, light on dark colours; a tap opens the
// page's picker.
FormControlRow {
    id: row
    property color colour
    property string text
    property bool dark
    signal tapped()

    Rectangle {
        width: parent.width
        height: 36
        radius: 6
        border.color: Theme.grey
        border.width: 1
        color: row.colour
        Label {
            anchors.centerIn: parent
            text: row.text
            color: row.dark ? Theme.white : Theme.textPrimary
            font.pixelSize: 14
        }
        MouseArea {
            anchors.fill: parent
            enabled: row.enabled
            onClicked: row.tapped()
        }
    }
}
