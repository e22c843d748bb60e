import QtQuick
import QtQuick.Controls.Basic
import Kds

// The shared button. "filled" (the default) is the theme's raised button: a box of `fill` with its text in
// `contentColor`. "text", "muted" and "danger" are flat text buttons in the theme colour, in grey and in red.
Button {
    id: control
    property string style: "filled"
    property color fill: Theme.primary
    property color contentColor: Theme.onPrimary
    // The box is at least this wide and this high.
    property real minimumWidth: 64
    property real boxHeight: 40
    readonly property bool filled: control.style === "filled"

    flat: !control.filled
    font.pixelSize: 16
    leftPadding: 20
    rightPadding: 20

    contentItem: Text {
        text: control.text
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.filled ? control.contentColor
             : control.style === "muted" ? Theme.textMuted
             : control.style === "danger" ? Theme.red : Theme.primary
    }
    background: Rectangle {
        implicitWidth: control.minimumWidth
        implicitHeight: control.boxHeight
        radius: Theme.buttonRadius
        color: !control.filled ? Theme.pressedOverlay : control.down ? Theme.pressed(control.fill) : control.fill
        // A flat button shows its box only while pressed.
        visible: control.filled || control.down
    }
}
