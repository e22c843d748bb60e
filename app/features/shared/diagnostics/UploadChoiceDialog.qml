pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The upload dialog's choice: the time range of the logs (one of four) and whether the databases go along.
ColumnLayout {
    id: root
    required property UploadChoiceController controller

    width: parent ? Math.min(parent.width, 360) : 360
    spacing: 4

    Label {
        text: root.controller.heading
        font.pixelSize: 16
        font.bold: true
        color: Theme.onSurface
    }
    Repeater {
        model: root.controller.choices
        delegate: RadioButton {
            id: choice
            required property var modelData
            required property int index
            objectName: "uploadDays" + choice.index
            Layout.fillWidth: true
            text: choice.modelData.text
            checked: choice.modelData.selected
            font.pixelSize: 15
            onClicked: root.controller.select(choice.index)
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
    CheckBox {
        objectName: "uploadIncludeDb"
        Layout.fillWidth: true
        text: root.controller.databaseText
        checked: root.controller.includeDb
        font.pixelSize: 15
        onClicked: root.controller.setIncludeDb(checked)
    }
    Label {
        Layout.fillWidth: true
        text: root.controller.crashNote
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.textMuted
    }
}
