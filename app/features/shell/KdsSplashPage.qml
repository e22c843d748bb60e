import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The first screen of every start: paced progress, then the privacy consent and the first route.
Rectangle {
    id: root
    required property RoutePage route
    required property KdsSplashController controller

    color: Theme.white
    // After the first frame. (The Qt object's callLater is typed as a plain value in this Qt's type information.)
    // qmllint disable type
    Component.onCompleted: Qt.callLater(root.controller.start)
    // qmllint enable type

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        KdsIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "kitchen"
            size: 96
            color: Theme.orange
        }
        Label {
            objectName: "splashTitle"
            Layout.alignment: Qt.AlignHCenter
            text: root.controller.title
            color: Theme.orange
            font.pixelSize: 28
            font.bold: true
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            visible: root.controller.showProgress
            spacing: 12

            ProgressBar {
                id: bar
                objectName: "splashProgress"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 200
                from: 0
                to: 1
                value: root.controller.progress
                background: Rectangle { implicitHeight: 4; color: Theme.progressTrack; radius: 2 }
                contentItem: Item {
                    implicitHeight: 4
                    Rectangle {
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: Theme.orange
                    }
                }
            }
            Label {
                objectName: "splashMessage"
                Layout.alignment: Qt.AlignHCenter
                text: root.controller.progressMessage
                color: Theme.textBody
                font.pixelSize: 14
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.maximumWidth: root.width - 48
            visible: root.controller.showError
            spacing: 12

            KdsIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "error"
                size: 48
                color: Theme.red
            }
            Label {
                objectName: "splashError"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: root.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.controller.errorText
                color: Theme.red
                font.pixelSize: 16
            }
            KdsButton {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                text: root.controller.retryText
                minimumWidth: 120
                boxHeight: 44
                onClicked: root.controller.retry()
            }
        }
    }
}
