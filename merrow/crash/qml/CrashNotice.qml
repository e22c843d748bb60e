import QtQuick

// The notice after start-up: the error's first line and the details action, until dismissed.
Item {
    id: root
    property QtObject controller
    anchors.fill: parent

    Rectangle {
        objectName: "noticeBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, 720)
        height: content.implicitHeight + 24
        radius: 6
        color: CrashPalette.bar

        Row {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Text {
                objectName: "noticeText"
                width: parent.width - action.width - dismiss.width - 2 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller ? root.controller.text : ""
                color: CrashPalette.textOnAccent
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            CrashButton {
                id: action
                objectName: "noticeAction"
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller ? root.controller.actionLabel : ""
                tint: CrashPalette.barAction
                onClicked: root.controller.triggerAction()
            }
            CrashButton {
                id: dismiss
                objectName: "noticeDismiss"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 44
                text: "×"
                tint: CrashPalette.barAction
                onClicked: root.controller.dismiss()
            }
        }
    }
}
