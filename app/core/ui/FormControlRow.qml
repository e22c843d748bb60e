import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The frame of a form row: the label on the left two fifths, the control on the right three fifths, a grey
// description under them when there is one, and the row's error in red while there is one.
ColumnLayout {
    id: frame
    property string label
    property string description
    property string error
    default property alias control: holder.data

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: frame.label
                color: Theme.textBody
                font.pixelSize: 15
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "formDescription"
                visible: frame.description !== ""
                Layout.fillWidth: true
                text: frame.description
                color: Theme.grey
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: holder
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            implicitHeight: Math.max(40, holder.childrenRect.height)
        }
    }
    Label {
        objectName: "formDescription"
        visible: frame.description !== ""
        Layout.fillWidth: true
        text: frame.description
        color: Theme.grey
        font.pixelSize: 12
        wrapMode: Text.WordWrap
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
