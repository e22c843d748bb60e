import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The quantity of a send-out or a take-into-making: a stepper and the largest value allowed.
ColumnLayout {
    id: root
    required property KdsQuantityDialogController controller
    spacing: 12

    Label {
        Layout.fillWidth: true
        text: root.controller.itemName
        color: Theme.textStrong
        font.pixelSize: 18
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 16
        KdsButton { text: "−"; onClicked: root.controller.decrease() }
        Label {
            text: root.controller.valueText
            color: Theme.textStrong
            font.pixelSize: 28
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            Layout.minimumWidth: 64
        }
        KdsButton { text: "+"; onClicked: root.controller.increase() }
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: root.controller.maxText
        color: Theme.textMuted
        font.pixelSize: 14
    }
    RowLayout {
        Layout.alignment: Qt.AlignRight
        KdsButton { style: "text"; text: root.controller.cancelText; onClicked: root.controller.cancel() }
        KdsButton { text: root.controller.confirmText; onClicked: root.controller.confirm() }
    }
}
