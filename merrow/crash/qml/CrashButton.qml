import QtQuick

// A plain button that needs no controls style.
Rectangle {
    id: button
    property alias text: label.text
    property color tint: "#1976d2"
    signal clicked()

    implicitWidth: Math.max(label.implicitWidth + 32, 96)
    implicitHeight: 44
    radius: 6
    color: !enabled ? "#bdbdbd" : (area.pressed ? Qt.darker(tint, 1.2) : tint)

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 16
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
