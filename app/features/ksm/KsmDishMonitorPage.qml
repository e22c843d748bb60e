pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The dish monitor: the dishes still to serve in a table, longest wait first, tinted by waiting level.
Page {
    id: root
    required property RoutePage route
    required property KsmDishMonitorController controller

    background: Rectangle { color: Theme.pageBackground }
    // After the first frame. (The Qt object's callLater is typed as a plain value in this Qt's type information.)
    // qmllint disable type
    Component.onCompleted: Qt.callLater(root.controller.start)
    // qmllint enable type

    header: Item {
        implicitHeight: titleBar.implicitHeight
        KdsTitleBar {
            id: titleBar
            anchors.fill: parent
            title: root.controller.title
        }
        ToolButton {
            objectName: "monitorMenuButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: KdsIcon { name: "menu"; color: Theme.onPrimary }
            background: Item {}
            onClicked: root.controller.drawer.openDrawer()
        }
    }

    // One cell of the table: its share of the width by the column's weight.
    component Cell: Label {
        id: cell
        required property int weight
        Layout.fillWidth: true
        Layout.preferredWidth: cell.weight
        Layout.minimumWidth: 0
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 15
        color: Theme.textPrimary
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "monitorHeading"
            text: root.controller.heading
            font.pixelSize: 20
            font.bold: true
            color: Theme.textPrimary
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 8
            Repeater {
                model: root.controller.headers
                delegate: Cell {
                    id: headerCell
                    required property var modelData
                    objectName: "monitorHeader"
                    weight: headerCell.modelData.weight
                    text: headerCell.modelData.title
                    font.bold: true
                    color: Theme.textStrong
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "monitorEmpty"
                visible: root.controller.empty
                anchors.centerIn: parent
                text: root.controller.emptyText
                font.pixelSize: 16
                color: Theme.textMuted
            }

            ListView {
                objectName: "monitorRows"
                anchors.fill: parent
                clip: true
                model: root.controller.rows
                delegate: Rectangle {
                    id: row
                    required property string table
                    required property string dish
                    required property string quantity
                    required property string unit
                    required property string device
                    required property string rush
                    required property string stateText
                    required property string orderTime
                    required property string minutes
                    required property bool overdue
                    required property color tint
                    objectName: "monitorRow"
                    width: ListView.view.width
                    implicitHeight: 48
                    color: row.tint

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 8
                        Cell { weight: 2; text: row.table; font.weight: Font.Medium }
                        Cell { weight: 3; text: row.dish }
                        Cell { weight: 1; text: row.quantity; font.weight: Font.DemiBold }
                        Cell { weight: 1; text: row.unit }
                        Cell { weight: 2; text: row.device }
                        Cell { weight: 1; text: row.rush; font.bold: true; color: Theme.red }
                        Cell {
                            weight: 1
                            text: row.stateText
                            font.bold: true
                            color: row.overdue ? Theme.red : Theme.textPrimary
                        }
                        Cell { weight: 2; text: row.orderTime; font.pixelSize: 13 }
                        Cell {
                            objectName: "monitorMinutes"
                            weight: 1
                            text: row.minutes
                            font.bold: row.overdue
                            color: row.overdue ? Theme.red : Theme.textPrimary
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                }
            }
        }
    }

    AppDrawer {
        controller: root.controller.drawer
    }
}
