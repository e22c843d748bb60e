pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The purposes a served dish is reprinted for: one check row each, ticked in the order chosen.
ColumnLayout {
    id: root
    required property KdsReprintChoiceController controller
    spacing: 4

    Repeater {
        model: root.controller.rows
        delegate: CheckBox {
            required property var modelData
            required property int index
            objectName: "reprintRow"
            Layout.fillWidth: true
            text: modelData.label
            checked: modelData.ticked
            onToggled: root.controller.toggle(index)
        }
    }
}
