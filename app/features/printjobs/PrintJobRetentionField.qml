import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The retention dialog's content: the description, the number field with its unit and the hint.
ColumnLayout {
    id: root
    required property PrintJobRetentionDialog controller
    spacing: 12
    width: 360

    Label {
        Layout.fillWidth: true
        text: root.controller.description
        color: Theme.grey
        wrapMode: Text.Wrap
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            objectName: "retentionDays"
            Layout.fillWidth: true
            text: root.controller.text
            placeholderText: "1 ~ 365"
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: root.controller.setText(text)
        }
        Label { text: root.controller.unit; color: Theme.textBody }
    }
    Label {
        Layout.fillWidth: true
        text: root.controller.hint
        color: Theme.grey
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
