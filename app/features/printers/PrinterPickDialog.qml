pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// The devices a search found, one tappable row each.
ListView {
    id: root
    required property PrinterPickController controller

    width: 320
    implicitHeight: Math.min(contentHeight, 320)
    clip: true
    model: root.controller.rows
    delegate: ItemDelegate {
        id: row
        required property var modelData
        required property int index
        objectName: "pickRow" + index
        width: root.width
        contentItem: Row {
            spacing: 12
            KdsIcon { name: row.modelData.icon; color: row.modelData.iconColour; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Label { text: row.modelData.title; color: Theme.textStrong; width: 260; elide: Text.ElideRight }
                Label { visible: row.modelData.subtitle !== ""; text: row.modelData.subtitle; color: Theme.grey; font.pixelSize: 12 }
            }
        }
        onClicked: root.controller.pick(row.index)
    }
}
