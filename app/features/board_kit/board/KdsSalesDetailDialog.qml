pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The dish detail: the order label with a close icon, the dish and its sold quantity, the quantity chips,
// the remarks, tastes and add-ons, then the serve and close buttons. At most 600 high: longer content scrolls.
ColumnLayout {
    id: root
    required property KdsSalesDetailController controller
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "detailOrderLabel"
            Layout.fillWidth: true
            text: root.controller.orderLabel
            elide: Text.ElideRight
            color: Theme.orange
            font.pixelSize: 18
            font.bold: true
        }
        ToolButton {
            objectName: "detailCloseIcon"
            implicitWidth: 36
            implicitHeight: 36
            contentItem: KdsIcon { name: "close"; size: 22; color: Theme.textMuted }
            background: Item {}
            onClicked: root.controller.close()
        }
    }

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(body.implicitHeight, 420)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "detailItemName"
                    Layout.fillWidth: true
                    text: root.controller.itemName
                    wrapMode: Text.Wrap
                    color: Theme.textStrong
                    font.pixelSize: 22
                    font.bold: true
                }
                KdsBadge {
                    text: root.controller.soldText
                    color: Theme.orange
                    fontSize: 14
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.controller.chips
                    delegate: KdsChip {
                        required property var modelData
                        label: modelData.label + ": " + modelData.value
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.controller.remarkText
                wrapMode: Text.Wrap
                color: Theme.red
                font.pixelSize: 15
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.controller.orderRemarkText
                wrapMode: Text.Wrap
                color: Theme.deepOrange
                font.pixelSize: 15
            }
            Rectangle {
                Layout.fillWidth: true
                visible: root.controller.attrText !== ""
                implicitHeight: attrColumn.implicitHeight + 16
                radius: 8
                color: Theme.tintLight(Theme.blue)
                ColumnLayout {
                    id: attrColumn
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 4
                    Label { text: root.controller.attrHeading; color: Theme.blue; font.pixelSize: 14; font.bold: true }
                    Label {
                        Layout.fillWidth: true
                        text: root.controller.attrText
                        wrapMode: Text.Wrap
                        color: Theme.textBody
                        font.pixelSize: 14
                    }
                }
            }
            Label {
                visible: root.controller.addOns.length > 0
                text: root.controller.addOnHeading
                color: Theme.textBody
                font.pixelSize: 14
                font.bold: true
            }
            Flow {
                Layout.fillWidth: true
                visible: root.controller.addOns.length > 0
                spacing: 6
                Repeater {
                    model: root.controller.addOns
                    delegate: KdsChip {
                        required property string modelData
                        label: modelData
                        fontSize: 13
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8
        KdsButton {
            objectName: "detailServe"
            visible: root.controller.showServe
            text: root.controller.serveText
            fill: Theme.orange
            contentColor: Theme.white
            onClicked: root.controller.serve()
        }
        KdsButton {
            objectName: "detailClose"
            style: "text"
            text: root.controller.closeText
            onClicked: root.controller.close()
        }
    }
}
