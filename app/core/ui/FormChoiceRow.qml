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
        width: parent.width
        model: row.options
        currentIndex: row.currentIndex
        onActivated: index => row.chosen(index)
    }
}
