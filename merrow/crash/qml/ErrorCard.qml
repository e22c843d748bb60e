import QtQuick

// Stands in for a part of a screen that failed to build.
Rectangle {
    id: root
    property QtObject controller
    anchors.fill: parent
    color: CrashPalette.warningBackground

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 640)
        spacing: 12

        CrashMark { objectName: "warningMark"; tint: CrashPalette.warning; anchors.horizontalCenter: parent.horizontalCenter }
        Text {
            objectName: "cardTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.controller ? root.controller.title : ""
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "cardError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.controller ? root.controller.errorText : ""
            color: CrashPalette.error
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        CrashButton {
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.controller ? root.controller.backLabel : ""
            onClicked: root.controller.goBack()
        }
    }
}
