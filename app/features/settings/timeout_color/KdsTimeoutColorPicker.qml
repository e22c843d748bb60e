import QtQuick
import Kds

// One timeout colour setting: a round swatch of the current colour and a small arrow; a tap opens the sheet.
Item {
    id: root
    required property KdsTimeoutColorPickerController controller
    implicitWidth: row.implicitWidth
    implicitHeight: 28

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Rectangle {
            objectName: "timeoutColorSwatch"
            width: 28
            height: 28
            radius: 14
            color: root.controller.color
            border.width: 1
            border.color: Theme.divider
        }
        KdsIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
            size: 20
            color: Theme.grey
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.controller.openSheet()
    }
}
