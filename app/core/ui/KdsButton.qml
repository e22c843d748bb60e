import QtQuick
import QtQuick.Controls.Basic
import Kds

// The shared button. "filled" (the default) is the theme's raised button: a box of `fill` with its text in
// `contentColor`. "text", "muted" and "danger" are flat text buttons in the theme colour, in grey and in red.
// While `busy` (its action runs) it shows a spinner in place of its text and takes no taps.
Button {
    id: control
    property string style: "filled"
    property color fill: Theme.primary
    property color contentColor: Theme.onPrimary
    // The box is at least this wide and this high.
    property real minimumWidth: 64
    property real boxHeight: 40
    readonly property bool filled: control.style === "filled"
    property bool busy: false

    flat: !control.filled
    font.pixelSize: 16
    leftPadding: 20
    rightPadding: 20

    contentItem: Text {
        // Hidden, not emptied: the button keeps its size while busy.
        opacity: control.busy ? 0 : 1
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

    KdsBusyCover {
        busy: control.busy
    }
}
