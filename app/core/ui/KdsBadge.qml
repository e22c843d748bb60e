import QtQuick
import QtQuick.Controls.Basic
import Kds

// A pill with a short text, such as a count on a tab, a chip or a card's footer.
Rectangle {
    id: badge
    property alias text: label.text
    property color textColor: Theme.white
    property real fontSize: 11
    // The label, so that a screen can name it for its tests.
    readonly property alias label: label

    implicitHeight: Math.max(18, label.implicitHeight + 2)
    implicitWidth: Math.max(implicitHeight, label.implicitWidth + 10)
    radius: height / 2
    color: Theme.error

    Text {
        id: label
        anchors.centerIn: parent
        color: badge.textColor
        font.pixelSize: badge.fontSize
        font.bold: true
    }
}
