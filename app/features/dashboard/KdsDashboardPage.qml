pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The dashboard: four cards (system information, order counts, device state, quick actions) in a
// scrolling column on a light grey page.
Page {
    id: root
    required property RoutePage route
    required property KdsDashboardController controller

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
    }

    component CardHeading: ColumnLayout {
        id: heading
        property string text
        Layout.fillWidth: true
        spacing: 8
        Label {
            objectName: "dashboardHeading"
            text: heading.text
            font.pixelSize: 18
            font.bold: true
            color: Theme.textPrimary
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
    }

    component InfoRows: ColumnLayout {
        id: info
        property var rows: []
        Layout.fillWidth: true
        spacing: 10
        Repeater {
            model: info.rows
            delegate: RowLayout {
                id: row
                required property var modelData
                Layout.fillWidth: true
                Label {
                    text: row.modelData.label
                    color: Theme.textMuted
                    font.pixelSize: 15
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "dashboardValue"
                    text: row.modelData.value
                    color: Theme.textPrimary
                    font.pixelSize: 15
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
    }

    component DashboardCard: KdsCard {
        id: card
        default property alias content: body.data
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 32
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            DashboardCard {
                CardHeading { text: root.controller.headings[0] }
                InfoRows { rows: root.controller.systemRows }
            }

            DashboardCard {
                CardHeading { text: root.controller.headings[1] }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 3
                    columnSpacing: 12
                    rowSpacing: 12
                    Repeater {
                        model: root.controller.tiles
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            objectName: "dashboardTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: tileColumn.implicitHeight + 24
                            radius: 8
                            color: tile.modelData.tint
                            ColumnLayout {
                                id: tileColumn
                                anchors.centerIn: parent
                                spacing: 4
                                Label {
                                    objectName: "dashboardTileCount"
                                    Layout.alignment: Qt.AlignHCenter
                                    text: tile.modelData.count
                                    color: tile.modelData.color
                                    font.pixelSize: 28
                                    font.bold: true
                                }
                                Label {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: tile.modelData.label
                                    color: tile.modelData.color
                                    font.pixelSize: 13
                                }
                            }
                        }
                    }
                }
            }

            DashboardCard {
                CardHeading { text: root.controller.headings[2] }
                InfoRows { rows: root.controller.deviceRows }
            }

            DashboardCard {
                CardHeading { text: root.controller.headings[3] }
                Row {
                    spacing: 12
                    KdsButton {
                        objectName: "dashboardRefresh"
                        style: "text"
                        text: root.controller.refreshText
                        contentItem: Row {
                            spacing: 6
                            KdsIcon { name: "refresh"; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: root.controller.refreshText; font.pixelSize: 15; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle { radius: 16; color: Theme.chipBackground }
                        onClicked: root.controller.refresh()
                    }
                    KdsButton {
                        objectName: "dashboardReset"
                        style: "text"
                        text: root.controller.resetText
                        contentItem: Row {
                            spacing: 6
                            KdsIcon { name: "settings_backup_restore"; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: root.controller.resetText; font.pixelSize: 15; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle { radius: 16; color: Theme.chipBackground }
                        onClicked: root.controller.resetConfig()
                    }
                }
            }
        }
    }
}
