import QtQuick

// A round mark with an exclamation point: red for errors, orange for warnings.
Rectangle {
    property color tint: CrashPalette.error
    width: 56
    height: 56
    radius: 28
    color: tint
    Text {
        anchors.centerIn: parent
        text: "!"
        color: CrashPalette.textOnAccent
        font.pixelSize: 34
        font.bold: true
    }
}
