import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The frame of a form row: the label with its grey description under it on the left two fifths, the control
// on the right three fifths, and the row's error in red under them while there is one.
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
            // A width of its own from the start: wrapped text laid out at a guessed width would keep the height
            // of a far narrower column and stretch the row.
            Layout.preferredWidth: Math.max(0, (frame.width - 12) * 2 / 5)
            Layout.maximumWidth: Math.max(0, (frame.width - 12) * 2 / 5)
            Layout.alignment: Qt.AlignVCenter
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
            Layout.alignment: Qt.AlignVCenter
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
