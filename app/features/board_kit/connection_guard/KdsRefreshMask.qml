import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The loading mask laid over a board while a full reload runs: a dimmed layer with a card in the middle.
Rectangle {
    id: mask
    property string text
    color: Theme.scrim

    MouseArea { anchors.fill: parent }

    Card {
        anchors.centerIn: parent
        width: column.implicitWidth + 64
        height: column.implicitHeight + 48
        radius: 16
        ColumnLayout {
            id: column
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: mask.visible }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: mask.text
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
            }
        }
    }

    // Until the shared kit: the card frame and the button of these screens.
    component Card: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.outline
        border.width: Theme.cardElevation
    }
}
