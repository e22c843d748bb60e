pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// About: the product, its version and the maker's contact details.
Page {
    id: root
    required property RoutePage route
    required property KdsAboutController controller

    background: Rectangle { objectName: "aboutBackground"; color: root.controller.backgroundColor }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 48, 560)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 96
                height: 96
                radius: 24
                color: Theme.primary
                KdsIcon { anchors.centerIn: parent; name: "kitchen"; size: 56; color: Theme.onPrimary }
            }
            Label {
                objectName: "aboutSystemName"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                text: root.controller.systemName
                font.pixelSize: 24
                font.bold: true
                color: root.controller.textColor
            }
            Label {
                objectName: "aboutVersion"
                Layout.alignment: Qt.AlignHCenter
                text: root.controller.versionText
                font.pixelSize: 15
                color: root.controller.labelColor
            }

            KdsCard {
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: rows.implicitHeight
                border.width: 0
                surface: root.controller.darkBackground ? Theme.cardBackgroundDark : Theme.cardBackground

                ColumnLayout {
                    id: rows
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0

                    Repeater {
                        model: root.controller.rows
                        delegate: RowLayout {
                            id: row
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.margins: 16
                            Label {
                                text: row.modelData.label
                                color: root.controller.labelColor
                                font.pixelSize: 15
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                text: row.modelData.value
                                color: root.controller.textColor
                                font.pixelSize: 15
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Label {
                objectName: "aboutRights"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 32
                text: root.controller.rightsNotice
                font.pixelSize: 12
                color: root.controller.labelColor
            }
        }
    }
}
