import QtQuick

// The details of a crash: selectable text, copy, upload of the logs, close.
Item {
    id: root
    property QtObject controller
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: CrashPalette.scrim
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 900)
        height: Math.min(parent.height - 48, 640)
        radius: 8
        color: CrashPalette.background

        Text {
            id: title
            objectName: "detailTitle"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            text: root.controller ? root.controller.title : ""
            font.pixelSize: 20
            font.bold: true
        }

        Flickable {
            id: scroller
            anchors.top: title.bottom
            anchors.bottom: buttons.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            clip: true
            contentWidth: width
            contentHeight: detail.paintedHeight
            TextEdit {
                id: detail
                objectName: "detailText"
                width: scroller.width
                text: root.controller ? root.controller.detailText : ""
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 13
            }
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 20
            spacing: 12
            CrashButton {
                objectName: "copyAllButton"
                text: root.controller ? root.controller.copyAllLabel : ""
                onClicked: root.controller.copyAll()
            }
            CrashButton {
                objectName: "uploadButton"
                text: root.controller ? root.controller.uploadLabel : ""
                enabled: root.controller ? root.controller.uploadEnabled : false
                onClicked: root.controller.uploadLogs()
            }
            CrashButton {
                objectName: "closeButton"
                text: root.controller ? root.controller.closeLabel : ""
                tint: CrashPalette.neutral
                onClicked: root.controller.close()
            }
        }

        Rectangle {
            objectName: "copiedToast"
            visible: root.controller ? root.controller.toastVisible : false
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: buttons.top
            anchors.bottomMargin: 12
            width: toastText.implicitWidth + 32
            height: 36
            radius: 18
            color: CrashPalette.bar
            Text {
                id: toastText
                objectName: "copiedToastText"
                anchors.centerIn: parent
                text: root.controller ? root.controller.toastText : ""
                color: CrashPalette.textOnAccent
                font.pixelSize: 14
            }
        }
    }
}
