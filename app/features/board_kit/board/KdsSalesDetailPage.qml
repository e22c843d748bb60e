import QtQuick
import QtQuick.Controls.Basic
import Kds

// The dish detail as a screen: the detail's card, as the dialog shows it, centred over a dimmed page.
Page {
    id: root
    required property RoutePage route
    required property KdsSalesDetailPageController controller

    background: Rectangle { color: Theme.scrim }

    Rectangle {
        objectName: "salesDetailCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 500)
        height: Math.min(detail.implicitHeight + 48, parent.height - 48, 600)
        radius: 28
        color: Theme.surface

        KdsSalesDetailDialog {
            id: detail
            x: 24
            y: 24
            width: parent.width - 48
            height: parent.height - 48
            controller: root.controller.detail
        }
    }
}
