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

    // Plain items with widths of their own, not a row layout: wrapped text laid out before the row knew its
    // width kept the height of a far narrower column, stretching the row and spilling the text over the next.
    Item {
        id: line
        Layout.fillWidth: true
        implicitHeight: Math.max(texts.implicitHeight, holder.implicitHeight)

        Column {
            id: texts
            width: Math.max(0, (line.width - 12) * 2 / 5)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                width: parent.width
                text: frame.label
                color: Theme.textBody
                font.pixelSize: 15
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "formDescription"
                visible: frame.description !== ""
                width: parent.width
                text: frame.description
                color: Theme.grey
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: holder
            x: texts.width + 12
            width: Math.max(0, line.width - holder.x)
            height: holder.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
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
