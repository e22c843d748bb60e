import QtQuick

// The whole screen when the start-up failed; in safe mode after repeated start-up crashes.
Rectangle {
    id: root
    property QtObject controller
    anchors.fill: parent
    color: CrashPalette.background

    // The texts scroll; the buttons stay in sight below them, however long the stack.
    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: actions.top
        anchors.margins: 32
        anchors.bottomMargin: 16
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 16

            CrashMark { objectName: "errorMark"; tint: CrashPalette.error }
            Text {
                objectName: "heading"
                width: column.width
                text: root.controller ? root.controller.heading : ""
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "title"
                width: column.width
                text: root.controller ? root.controller.title : ""
                color: CrashPalette.error
                font.pixelSize: 18
                wrapMode: Text.Wrap
            }
            TextEdit {
                objectName: "errorText"
                width: column.width
                text: root.controller ? root.controller.errorText : ""
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 16
            }
            Text {
                objectName: "advice"
                width: column.width
                visible: root.controller ? root.controller.safeMode : false
                text: root.controller ? root.controller.advice : ""
                color: CrashPalette.warning
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "stackHeader"
                text: root.controller ? root.controller.stackHeader : ""
                font.pixelSize: 16
                font.bold: true
            }
            TextEdit {
                objectName: "stackText"
                width: column.width
                text: root.controller ? root.controller.stackText : ""
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 12
            }
        }
    }

    // Wraps to a second line in a narrow window rather than running off it.
    Flow {
        id: actions
        objectName: "actions"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 32
        spacing: 12
        CrashButton {
            objectName: "retryButton"
            text: root.controller ? root.controller.retryLabel : ""
            onClicked: root.controller.retryStart()
        }
        CrashButton {
            objectName: "clearDataButton"
            visible: root.controller ? root.controller.safeMode : false
            text: root.controller ? root.controller.clearDataLabel : ""
            tint: CrashPalette.warning
            onClicked: root.controller.clearDataRetry()
        }
        CrashButton {
            objectName: "copyDetailsButton"
            text: root.controller ? root.controller.copyLabel : ""
            tint: CrashPalette.neutral
            onClicked: root.controller.copyDetails()
        }
    }
}
