pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The return of a dish: quantity (one line), reason chips and the free text of "其他".
ColumnLayout {
    id: root
    required property KdsRetreatDialogController controller
    spacing: 10

    Label {
        Layout.fillWidth: true
        text: root.controller.itemName
        color: Theme.textStrong
        font.pixelSize: 18
        font.weight: Font.DemiBold
        // A whole order's dishes take a few lines.
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }
    Label {
        visible: root.controller.showQuantity
        text: root.controller.availableText
        color: Theme.textMuted
        font.pixelSize: 14
    }
    Label {
        visible: root.controller.showQuantity
        text: root.controller.labels[1]
        color: Theme.textBody
        font.pixelSize: 14
    }
    RowLayout {
        visible: root.controller.showQuantity
        spacing: 16
        KdsButton { text: "−"; onClicked: root.controller.decrease() }
        Label {
            text: root.controller.valueText
            color: Theme.red
            font.pixelSize: 28
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            Layout.minimumWidth: 48
        }
        KdsButton { text: "+"; onClicked: root.controller.increase() }
    }
    Label {
        text: root.controller.labels[2]
        color: Theme.textBody
        font.pixelSize: 14
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.controller.reasons
            delegate: KdsChip {
                id: reasonChip
                required property var modelData
                label: reasonChip.modelData.label
                selected: reasonChip.modelData.chosen
                onTapped: root.controller.toggleReason(reasonChip.modelData.reason)
            }
        }
    }
    TextArea {
        Layout.fillWidth: true
        visible: root.controller.otherChosen
        placeholderText: root.controller.labels[3]
        text: root.controller.freeText
        wrapMode: TextEdit.Wrap
        onTextChanged: root.controller.setFreeText(text)
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        KdsButton { style: "text"; text: root.controller.labels[4]; onClicked: root.controller.cancel() }
        KdsButton {
            text: root.controller.labels[5]
            fill: Theme.red
            contentColor: Theme.white
            onClicked: root.controller.confirm()
        }
    }
}
