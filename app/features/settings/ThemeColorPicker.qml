pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// The six theme colours in a row (they fit beside the label at every supported width): a 44-pixel circle per
// preset with its name under it; the selected one has a thick border of its colour, a white check and its name
// bold in its colour.
Row {
    id: root
    required property ThemeColorPickerController controller
    spacing: 14

    Repeater {
        model: root.controller.swatches
        delegate: Item {
            id: swatch
            required property var modelData
            required property int index
            objectName: "themeSwatch_" + swatch.modelData.id
            width: Math.max(44, swatchName.implicitWidth)
            height: 44 + 4 + swatchName.implicitHeight

            Rectangle {
                id: circle
                anchors.horizontalCenter: parent.horizontalCenter
                width: 44
                height: 44
                radius: 22
                color: swatch.modelData.color
                border.width: swatch.modelData.selected ? 3 : 1
                border.color: swatch.modelData.selected ? swatch.modelData.color : Theme.divider
                KdsIcon {
                    anchors.centerIn: parent
                    visible: swatch.modelData.selected
                    name: "check"
                    size: 22
                    color: Theme.white
                }
            }
            Label {
                id: swatchName
                anchors.top: circle.bottom
                anchors.topMargin: 4
                anchors.horizontalCenter: parent.horizontalCenter
                text: swatch.modelData.name
                font.pixelSize: 12
                font.bold: swatch.modelData.selected
                color: swatch.modelData.selected ? swatch.modelData.color : Theme.textMuted
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.choose(swatch.index)
            }
        }
    }
}
