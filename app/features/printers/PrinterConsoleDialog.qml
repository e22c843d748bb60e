pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The raw command console: the target, the presets, the hexadecimal command, send and clear, and the
// records with the newest at the bottom.
ColumnLayout {
    id: root
    required property PrinterConsoleController controller

    width: 420
    spacing: 8

    Label { text: root.controller.targetLine; color: Theme.grey; font.pixelSize: 12 }
    ComboBox {
        objectName: "consolePreset"
        Layout.fillWidth: true
        model: root.controller.presetLabels
        currentIndex: -1
        displayText: root.controller.presetHint
        onActivated: index => root.controller.choosePreset(index)
    }
    TextField {
        objectName: "consoleCommand"
        Layout.fillWidth: true
        font.family: "monospace"
        placeholderText: "10 04 02"
        text: root.controller.command
        onTextEdited: root.controller.command = text
    }
    Label { text: root.controller.commandLabel; color: Theme.grey; font.pixelSize: 11; Layout.fillWidth: true; wrapMode: Text.WordWrap }
    RowLayout {
        spacing: 8
        KdsButton {
            objectName: "consoleSend"
            enabled: !root.controller.busy
            text: root.controller.sendText
            onClicked: root.controller.send()
        }
        KdsButton {
            objectName: "consoleClear"
            style: "text"
            text: root.controller.clearText
            onClicked: root.controller.clearRecords()
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
    Label { text: root.controller.responseHeading; font.weight: Font.DemiBold; color: Theme.textStrong }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 180
        radius: 6
        color: Theme.chipBackground
        ListView {
            objectName: "consoleRecords"
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            verticalLayoutDirection: ListView.BottomToTop
            model: root.controller.records
            delegate: TextEdit {
                required property string modelData
                width: ListView.view.width
                readOnly: true
                selectByMouse: true
                wrapMode: Text.WrapAnywhere
                text: modelData
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.textStrong
            }
        }
    }
}
