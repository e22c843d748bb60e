pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Remote assistance: the tool's status with its download, start and folder, a new check, and on Windows the
// touch keyboard's installer, on one centred card.
Page {
    id: root
    required property RoutePage route
    required property RemoteAssistController controller

    background: Rectangle { color: root.controller.blackBackground ? Theme.black : Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: card.height + 48
        clip: true

        KdsCard {
            id: card
            objectName: "remoteAssistCard"
            width: Math.min(480, root.width - 32)
            height: content.implicitHeight + 48
            x: (root.width - width) / 2
            y: 24

            ColumnLayout {
                id: content
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 12

                KdsIcon { Layout.alignment: Qt.AlignHCenter; name: root.controller.icon; size: 64; color: Theme.primary }
                Label {
                    objectName: "remoteAssistStatus"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.controller.statusText
                    color: Theme.textStrong
                    font.pixelSize: 17
                }

                ColumnLayout {
                    visible: root.controller.toolArea === "downloading"
                    Layout.fillWidth: true
                    ProgressBar {
                        Layout.fillWidth: true
                        indeterminate: root.controller.toolProgress <= 0
                        value: root.controller.toolProgress
                    }
                    Label { Layout.alignment: Qt.AlignHCenter; text: root.controller.toolProgressText; color: Theme.textBody }
                }

                ColumnLayout {
                    visible: root.controller.toolArea === "installed"
                    Layout.fillWidth: true
                    KdsButton {
                        objectName: "remoteAssistLaunch"
                        Layout.fillWidth: true
                        enabled: !root.controller.launching
                        text: root.controller.launching ? "" : root.controller.launchText
                        onClicked: root.controller.launch()
                        BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; visible: root.controller.launching; running: visible }
                    }
                    KdsButton {
                        Layout.alignment: Qt.AlignRight
                        style: "text"
                        text: root.controller.openFolderText
                        onClicked: root.controller.openFolder()
                    }
                }

                ColumnLayout {
                    visible: root.controller.toolArea === "absent"
                    Layout.fillWidth: true
                    KdsButton {
                        objectName: "remoteAssistDownload"
                        Layout.fillWidth: true
                        text: root.controller.downloadText
                        onClicked: root.controller.downloadTool()
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: root.controller.installHint
                        color: Theme.textMuted
                        font.pixelSize: 12
                    }
                    KdsButton {
                        Layout.alignment: Qt.AlignHCenter
                        style: "text"
                        text: root.controller.openPageText
                        onClicked: root.controller.openDownloadPage()
                    }
                }

                KdsButton {
                    objectName: "remoteAssistRecheck"
                    Layout.alignment: Qt.AlignHCenter
                    style: "text"
                    enabled: !root.controller.checking
                    text: root.controller.recheckText
                    onClicked: root.controller.recheck()
                }

                // The touch keyboard, only where the tool can run.
                ColumnLayout {
                    visible: root.controller.supported && !root.controller.checking
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                    RowLayout {
                        spacing: 8
                        KdsIcon { name: "keyboard"; color: Theme.primary }
                        Label { text: root.controller.keyboardTitle; font.bold: true; color: Theme.textStrong; font.pixelSize: 15 }
                    }
                    Label { text: root.controller.keyboardSubtitle; color: Theme.textMuted; font.pixelSize: 12 }
                    ColumnLayout {
                        visible: root.controller.keyboardArea === "downloading"
                        Layout.fillWidth: true
                        ProgressBar {
                            Layout.fillWidth: true
                            indeterminate: root.controller.keyboardProgress <= 0
                            value: root.controller.keyboardProgress
                        }
                        Label { Layout.alignment: Qt.AlignHCenter; text: root.controller.keyboardProgressText; color: Theme.textBody }
                    }
                    ColumnLayout {
                        visible: root.controller.keyboardArea === "downloaded"
                        Layout.fillWidth: true
                        KdsButton {
                            Layout.fillWidth: true
                            enabled: !root.controller.keyboardLaunching
                            text: root.controller.keyboardStartText
                            onClicked: root.controller.launchKeyboard()
                        }
                        KdsButton {
                            Layout.alignment: Qt.AlignHCenter
                            style: "text"
                            enabled: !root.controller.keyboardLaunching
                            text: root.controller.keyboardRedownloadText
                            onClicked: root.controller.downloadKeyboard()
                        }
                    }
                    KdsButton {
                        visible: root.controller.keyboardArea === "absent"
                        Layout.fillWidth: true
                        text: root.controller.downloadText
                        onClicked: root.controller.downloadKeyboard()
                    }
                }
            }
        }
    }
}
