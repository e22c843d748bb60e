import QtQuick
import QtQuick.Controls.Basic
import Kds

// The shared chip: a pill with a label and, when `countText` is not empty, a count badge. The selected
// chip is filled with `selectedFill` and has white bold text; the others take `fill` and `textColor`.
// It only shows `selected`; a tap reports `tapped()`.
Rectangle {
    id: chip
    property string label
    property string countText
    property bool selected: false
    property color selectedFill: Theme.orange
    property color fill: Theme.chipBackground
    property color textColor: Theme.textPrimary
    property real fontSize: 14
    signal tapped()

    implicitWidth: row.implicitWidth + 28
    // As high for a Latin label as for a Chinese one (whose font's lines are taller), bold or not: chips in a
    // row line up.
    implicitHeight: Math.max(row.implicitHeight, Math.ceil(chip.fontSize * 1.6)) + 12
    radius: 16
    color: chip.selected ? chip.selectedFill : chip.fill

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: chip.selected ? Theme.white : chip.textColor
            font.pixelSize: chip.fontSize
            font.bold: chip.selected
        }
        KdsBadge {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.countText !== ""
            text: chip.countText
            fontSize: 12
            color: chip.selected ? Theme.white : chip.selectedFill
            textColor: chip.selected ? chip.selectedFill : Theme.white
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: chip.tapped()
    }
}
