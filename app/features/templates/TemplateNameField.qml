import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The rename dialog's field, filled with the current name and focused.
ColumnLayout {
    id: root
    required property TemplateNameDialog controller
    width: 360
    spacing: 8
    Label { text: root.controller.label; color: Theme.grey }
    TextField {
        objectName: "templateNameField"
        Layout.fillWidth: true
        text: root.controller.text
        maximumLength: root.controller.maxLength
        focus: true
        Component.onCompleted: forceActiveFocus()
        onTextEdited: root.controller.setText(text)
    }
}
