import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The forced update over the login screen: the update dialog that cannot be closed, the download dialog
// with its progress, the error over both, and the short notice when there is no download address.
Item {
    id: overlay
    required property KdsUpdateGate gate

    Popup {
        id: updateDialog
        objectName: "updateDialog"
        anchors.centerIn: overlay
        visible: overlay.gate.dialogOpen
        modal: true
        closePolicy: Popup.NoAutoClose
        width: Math.min(overlay.width - 48, 480)
        height: Math.min(overlay.height - 48, updateColumn.implicitHeight + 48)
        padding: 24
        background: Rectangle { color: Theme.surface; radius: 28 }

        ColumnLayout {
            id: updateColumn
            anchors.fill: parent
            spacing: 16
            RowLayout {
                spacing: 8
                KdsIcon { name: "system_update"; size: 24; color: Theme.primary }
                Label {
                    objectName: "updateTitle"
                    text: overlay.gate.title
                    font.pixelSize: 20
                    font.bold: true
                    color: Theme.onSurface
                }
            }
            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: notes.implicitHeight
                contentHeight: notes.implicitHeight
                clip: true
                ColumnLayout {
                    id: notes
                    width: parent.width
                    spacing: 8
                    Label {
                        objectName: "updateCurrent"
                        Layout.fillWidth: true
                        text: overlay.gate.currentVersionText
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "updateLatest"
                        Layout.fillWidth: true
                        text: overlay.gate.latestVersionText
                        color: Theme.blue
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        visible: overlay.gate.hasReleaseNotes
                        text: overlay.gate.releaseNotesTitle
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Label {
                        objectName: "updateNotes"
                        Layout.fillWidth: true
                        visible: overlay.gate.hasReleaseNotes
                        text: overlay.gate.releaseNotes
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "updateRequired"
                        Layout.fillWidth: true
                        text: overlay.gate.requiredText
                        color: Theme.red
                        wrapMode: Text.Wrap
                    }
                }
            }
            Button {
                id: updateNow
                objectName: "updateNowButton"
                Layout.alignment: Qt.AlignRight
                text: overlay.gate.updateNowText
                onClicked: overlay.gate.updateNow()
                contentItem: Row {
                    spacing: 6
                    KdsIcon { name: "download"; size: 18; color: Theme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: updateNow.text; color: Theme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: Theme.buttonRadius
                    color: updateNow.down ? Theme.pressed(Theme.primary) : Theme.primary
                }
            }
        }
    }

    Popup {
        objectName: "downloadDialog"
        anchors.centerIn: overlay
        visible: overlay.gate.downloading
        modal: true
        closePolicy: Popup.NoAutoClose
        width: Math.min(overlay.width - 48, 400)
        padding: 24
        background: Rectangle { color: Theme.surface; radius: 28 }

        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            Label {
                text: overlay.gate.downloadTitle
                font.pixelSize: 20
                font.bold: true
                color: Theme.onSurface
            }
            ProgressBar {
                objectName: "downloadProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: overlay.gate.progress
            }
            Label {
                objectName: "downloadPercent"
                text: overlay.gate.percentText
                color: Theme.onSurface
            }
            Label {
                text: overlay.gate.autoInstallText
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
    }

    Popup {
        objectName: "updateErrorDialog"
        anchors.centerIn: overlay
        visible: overlay.gate.errorText !== ""
        modal: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: overlay.gate.closeError()
        width: Math.min(overlay.width - 48, 400)
        padding: 24
        background: Rectangle { color: Theme.surface; radius: 28 }

        ColumnLayout {
            anchors.fill: parent
            spacing: 16
            RowLayout {
                spacing: 8
                KdsIcon { name: "error"; size: 24; color: Theme.red }
                Label { text: overlay.gate.errorTitle; font.pixelSize: 20; font.bold: true; color: Theme.onSurface }
            }
            Label {
                objectName: "updateErrorText"
                Layout.fillWidth: true
                text: overlay.gate.errorText
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "updateErrorConfirm"
                Layout.alignment: Qt.AlignRight
                flat: true
                text: overlay.gate.confirmText
                onClicked: overlay.gate.closeError()
            }
        }
    }

    Rectangle {
        objectName: "updateNotice"
        z: 10
        visible: overlay.gate.notice !== ""
        anchors.horizontalCenter: overlay.horizontalCenter
        anchors.bottom: overlay.bottom
        anchors.bottomMargin: 48
        width: noticeText.implicitWidth + 32
        height: noticeText.implicitHeight + 20
        radius: 8
        color: Theme.onSurface
        Label {
            id: noticeText
            anchors.centerIn: parent
            text: overlay.gate.notice
            color: Theme.surface
        }
        // A notice shows briefly.
        Timer {
            running: parent.visible
            interval: 2500
            onTriggered: overlay.gate.clearNotice()
        }
    }
}
