import QtQuick

// A plain button that needs no controls style.
Rectangle {
    id: button
    property alias text: label.text
    property color tint: CrashPalette.accent
    signal clicked()

    implicitWidth: Math.max(label.implicitWidth + 32, 96)
    implicitHeight: 44
    radius: 6
    color: !enabled ? CrashPalette.disabled : (area.pressed ? Qt.darker(tint, 1.2) : tint)

    Text {
        id: label
        anchors.centerIn: parent
        color: CrashPalette.textOnAccent
        font.pixelSize: 16
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
