import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// A waiting dialog of the printer pages: a spinner, the heading and a line (the test print's countdown, red
// from 5 seconds on, or a search's "please wait").
ColumnLayout {
    id: root
    required property PrinterWaitController controller

    width: parent ? parent.width : 320
    spacing: 12

    BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true }
    Label {
        objectName: "waitHeading"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.controller.heading
        font.bold: true
        font.pixelSize: 16
        color: Theme.textStrong
    }
    Label {
        objectName: "waitDetail"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: root.controller.detail
        font.pixelSize: 14
        color: root.controller.urgent ? Theme.red : Theme.grey
    }
}
