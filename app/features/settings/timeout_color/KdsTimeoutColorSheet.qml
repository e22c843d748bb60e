pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The sheet of the ten timeout colours: the title and "恢复默认" above, the swatches below, wrapping.
ColumnLayout {
    id: root
    required property KdsTimeoutColorSheetController controller
    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "colorSheetTitle"
            Layout.fillWidth: true
            text: root.controller.title
            font.pixelSize: 18
            font.bold: true
            color: Theme.textPrimary
        }
        KdsButton {
            objectName: "colorRestore"
            style: "text"
            text: root.controller.restoreText
            onClicked: root.controller.restoreDefault()
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 14

        Repeater {
            model: root.controller.swatches
            delegate: Rectangle {
                id: swatch
                required property var modelData
                required property int index
                objectName: "colorSwatch" + index
                width: 44
                height: 44
                radius: 22
                color: swatch.modelData.color
                border.width: swatch.modelData.marked ? 3 : 1
                border.color: swatch.modelData.marked ? swatch.modelData.color : Theme.divider

                KdsIcon {
                    anchors.centerIn: parent
                    visible: swatch.modelData.marked
                    name: "check"
                    size: 24
                    color: Theme.white
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.choose(swatch.index)
                }
            }
        }
    }
}
