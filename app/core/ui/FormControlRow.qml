import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The frame of a form row: the label on the left two fifths, the control on the right three fifths, and the
// row's error in red under them while there is one.
ColumnLayout {
    id: frame
    property string label
    property string error
    default property alias control: holder.data

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            text: frame.label
            color: Theme.textBody
            font.pixelSize: 15
            wrapMode: Text.WordWrap
        }
        Item {
            id: holder
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            implicitHeight: Math.max(40, holder.childrenRect.height)
        }
    }
    Label {
        objectName: "formError"
        visible: frame.error !== ""
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: frame.error
        color: Theme.red
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
}
