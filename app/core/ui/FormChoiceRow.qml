import QtQuick
import QtQuick.Controls.Basic
import Kds

// A drop-down row of a form: the options' labels in order.
FormControlRow {
    id: row
    property var options: []
    property int currentIndex: -1
    signal chosen(int index)

    ComboBox {
        id: box
        objectName: "formChoiceBox"
        width: parent.width
        model: row.options
        currentIndex: row.currentIndex
        onActivated: index => row.chosen(index)
        // New options (the same labels in the language just chosen) put the box back on its first entry;
        // the row's index, unchanged, would not tell it again.
        onModelChanged: box.currentIndex = Qt.binding(() => row.currentIndex)
    }
}
