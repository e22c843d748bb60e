pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Wraps a kitchen board: the loading mask during a full reload, and a blocking card while the link to the
// cashier PC is down (reconnecting, the breaker's pause, a failed reconnect), with retry and the way back
// to the login screen.
Item {
    id: guard
    required property KdsConnectionGuardController controller
    default property alias content: holder.data

    KdsRefreshOverlay {
        anchors.fill: parent
        refreshing: guard.controller.refreshing
        loadingText: guard.controller.loadingText
        Item {
            id: holder
            anchors.fill: parent
        }
    }

    // The blocking card, made only while the link is down: a card that waits hidden all day still holds
    // its items.
    Repeater {
        model: guard.controller.overlayVisible ? 1 : 0
        delegate: Rectangle {
            objectName: "connectionOverlay"
            anchors.fill: parent
            color: Theme.scrimStrong

            // The board beneath takes no taps while the link is down.
            MouseArea { anchors.fill: parent; hoverEnabled: true }

            Card {
                anchors.centerIn: parent
                width: Math.min(360, parent.width - 48)
                height: body.implicitHeight + 48
                radius: 16

                ColumnLayout {
                    id: body
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 12

                    KdsIcon {
                        Layout.alignment: Qt.AlignHCenter
                        size: 64
                        name: guard.controller.look === "storm" ? "thunderstorm"
                            : guard.controller.look === "reconnecting" ? "sync" : "cloud_off"
                        color: guard.controller.look === "storm" ? Theme.deepOrange
                             : guard.controller.look === "reconnecting" ? Theme.orange : Theme.red
                    }
                    Text {
                        objectName: "guardTitle"
                        Layout.alignment: Qt.AlignHCenter
                        text: guard.controller.title
                        font.pixelSize: 20
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "guardServer"
                        Layout.alignment: Qt.AlignHCenter
                        visible: text !== ""
                        text: guard.controller.serverUrl
                        color: Theme.onSurfaceVariant
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        visible: guard.controller.body === "reconnecting"
                        spacing: 8
                        BusyIndicator { running: parent.visible; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                        Text { text: guard.controller.message; color: Theme.orange }
                    }
                    Text {
                        objectName: "guardMessage"
                        Layout.fillWidth: true
                        visible: guard.controller.body === "pause" || guard.controller.body === "failed"
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: guard.controller.message
                        color: guard.controller.body === "pause" ? Theme.deepOrange : Theme.red
                    }
                    Text {
                        objectName: "guardDetail"
                        Layout.alignment: Qt.AlignHCenter
                        visible: text !== ""
                        text: guard.controller.detail
                        color: Theme.onSurfaceVariant
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 12
                        FilledButton {
                            objectName: "guardRetry"
                            visible: guard.controller.body === "failed"
                            style: "text"
                            text: guard.controller.retryText
                            onClicked: guard.controller.retry()
                        }
                        FilledButton {
                            objectName: "guardBack"
                            style: guard.controller.body === "failed" ? "filled" : "danger"
                            fill: Theme.red
                            text: guard.controller.body === "reconnecting" ? guard.controller.cancelReconnectText
                                                                          : guard.controller.backToLoginText
                            onClicked: guard.controller.backToLogin()
                        }
                    }
                }
            }
        }
    }

    // Until the shared kit: the card frame and the button of these screens.
    component Card: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.outline
        border.width: Theme.cardElevation
    }
    component FilledButton: Button {
        id: fb
        property string style: "filled"
        property color fill: Theme.primary
        property real boxHeight: 40
        flat: fb.style !== "filled"
        font.pixelSize: 16
        contentItem: Text {
            text: fb.text
            font: fb.font
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: fb.style === "filled" ? Theme.onPrimary : fb.style === "danger" ? Theme.red : Theme.primary
        }
        background: Rectangle {
            implicitWidth: 64
            implicitHeight: fb.boxHeight
            radius: Theme.buttonRadius
            color: fb.style !== "filled" ? (fb.down ? Theme.surfaceVariant : Theme.surface)
                 : !fb.enabled ? Theme.grey : fb.down ? Theme.pressed(fb.fill) : fb.fill
            border.width: fb.style === "danger" ? 1 : 0
            border.color: Theme.red
        }
    }
}
