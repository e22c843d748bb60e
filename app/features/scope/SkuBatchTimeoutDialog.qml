import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The batch timeout's one field: minutes for every dish of the current tab.
ColumnLayout {
    id: root
    required property SkuBatchTimeoutController controller
    spacing: 8

    Label {
        text: root.controller.label
        color: Theme.textBody
        font.pixelSize: 15
    }
    TextField {
        objectName: "batchMinutesField"
        Layout.fillWidth: true
        Layout.minimumWidth: 240
        text: root.controller.text
        inputMethodHints: Qt.ImhDigitsOnly
        font.pixelSize: 18
        onTextEdited: root.controller.setText(text)
    }
}
