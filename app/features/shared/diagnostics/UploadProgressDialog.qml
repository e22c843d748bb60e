pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The progress of an upload run: one row per job with its sign, the failure hint, and always a button out.
ColumnLayout {
    id: root
    required property UploadProgressController controller

    width: parent ? Math.min(parent.width, 380) : 380
    spacing: 10

    Repeater {
        model: root.controller.rows
        delegate: RowLayout {
            id: row
            required property var modelData
            Layout.fillWidth: true
            spacing: 8

            Item {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignTop
                BusyIndicator {
                    anchors.fill: parent
                    visible: row.modelData.sign === "busy"
                    running: visible
                }
                KdsIcon {
                    anchors.centerIn: parent
                    visible: row.modelData.sign !== "busy"
                    size: 18
                    name: row.modelData.sign === "done" ? "check_circle"
                        : row.modelData.sign === "failed" ? "error" : "info"
                    color: row.modelData.sign === "done" ? Theme.green
                        : row.modelData.sign === "failed" ? Theme.red : Theme.grey
                }
            }
            Label {
                objectName: "uploadRow"
                Layout.fillWidth: true
                text: row.modelData.text
                wrapMode: Text.Wrap
                font.pixelSize: 15
                color: Theme.onSurface
            }
        }
    }
    Label {
        objectName: "uploadFailureHint"
        Layout.fillWidth: true
        visible: root.controller.failed
        text: root.controller.failureHint
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.red
    }
    KdsButton {
        objectName: "uploadClose"
        Layout.alignment: Qt.AlignRight
        style: "text"
        text: root.controller.closeText
        onClicked: root.controller.close()
    }
}
