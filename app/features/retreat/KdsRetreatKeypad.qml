pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The quantity of a return: the dish, what may be returned, the chosen whole number in large red digits and a
// keypad of 1–9, C, 0 and OK. There is no cancel key: a tap outside closes the dialog.
ColumnLayout {
    id: root
    required property KdsRetreatKeypadController controller
    spacing: 8

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        KdsIcon { name: "remove_circle"; color: Theme.red; size: 22 }
        Label { text: root.controller.itemName; font.pixelSize: 18; font.bold: true; color: Theme.textStrong }
    }
    Label { Layout.alignment: Qt.AlignHCenter; text: root.controller.maximumText; color: Theme.textMuted }
    Label {
        objectName: "keypadQuantity"
        Layout.alignment: Qt.AlignHCenter
        text: root.controller.quantityText
        color: Theme.red
        font.pixelSize: 40
        font.bold: true
    }
    GridLayout {
        Layout.alignment: Qt.AlignHCenter
        columns: 3
        rowSpacing: 8
        columnSpacing: 8
        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "OK"]
            delegate: KdsButton {
                required property string modelData
                objectName: "keypadKey"
                Layout.preferredWidth: 72
                text: modelData
                fill: modelData === "OK" ? Theme.red : modelData === "C" ? Theme.blueGrey : Theme.primary
                onClicked: modelData === "OK" ? root.controller.ok()
                         : modelData === "C" ? root.controller.clear() : root.controller.press(Number(modelData))
            }
        }
    }
}
