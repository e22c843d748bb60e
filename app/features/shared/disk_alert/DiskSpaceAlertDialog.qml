pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The disk alert's content: a red full-disk icon beside the title, then the text and one row per disk,
// scrolling when the disks do not fit.
ColumnLayout {
    id: root
    required property DiskSpaceAlertController controller
    // The rows scroll beyond about half of the window's height.
    readonly property real maxBodyHeight: Window.height > 0 ? Window.height * 0.5 : 360

    width: parent ? parent.width : 432
    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        KdsIcon {
            objectName: "diskAlertIcon"
            // The icon font's line is taller than the title's: placed from the top, it centres on the title.
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 4
            name: "disc_full"
            size: 28
            color: Theme.red
        }
        Label {
            objectName: "diskAlertTitle"
            Layout.fillWidth: true
            text: root.controller.title
            wrapMode: Text.Wrap
            font.pixelSize: 22
            color: Theme.onSurface
        }
    }

    ScrollView {
        id: body
        objectName: "diskAlertBody"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(list.implicitHeight, root.maxBodyHeight)
        clip: true
        contentWidth: availableWidth

        Column {
            id: list
            width: body.availableWidth
            spacing: 12

            Label {
                objectName: "diskAlertIntro"
                width: list.width
                text: root.controller.intro
                wrapMode: Text.Wrap
                font.pixelSize: 16
                lineHeight: 1.3
                color: Theme.onSurfaceVariant
            }

            Repeater {
                model: root.controller.rows
                delegate: RowLayout {
                    id: row
                    required property var modelData
                    width: list.width
                    spacing: 8

                    KdsIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "storage"
                        size: 22
                        color: Theme.red
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            objectName: "diskAlertRowTitle"
                            Layout.fillWidth: true
                            text: row.modelData.title
                            wrapMode: Text.Wrap
                            font.pixelSize: 16
                            font.bold: true
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "diskAlertRowDetail"
                            Layout.fillWidth: true
                            text: row.modelData.detail
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Theme.red
                        }
                    }
                }
            }
        }
    }
}
