pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The colour picker's content: twenty swatches and the ARGB hexadecimal field.
ColumnLayout {
    id: picker
    required property TvColorPickerController controller
    spacing: 12
    width: 380

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: picker.controller.swatches
            delegate: Rectangle {
                id: swatch
                required property color modelData
                required property int index
                objectName: "tvSwatch" + index
                width: 40
                height: 40
                radius: 6
                color: swatch.modelData
                border.width: picker.controller.selectedSwatch === swatch.index ? 3 : 1
                border.color: picker.controller.selectedSwatch === swatch.index ? Theme.blue : Theme.grey
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.controller.chooseSwatch(swatch.index)
                }
            }
        }
    }
    Label {
        text: picker.controller.hexLabel
        color: Theme.textBody
        font.pixelSize: 13
    }
    TextField {
        objectName: "tvHexField"
        Layout.fillWidth: true
        text: picker.controller.hexText
        onTextEdited: picker.controller.typeHex(text)
    }
    Rectangle {
        Layout.fillWidth: true
        height: 28
        radius: 6
        border.color: Theme.grey
        border.width: 1
        color: picker.controller.value
    }
}
