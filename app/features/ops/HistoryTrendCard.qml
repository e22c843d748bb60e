pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Shapes
import Kds

// The history of samples: a spinner while loading, the error or the empty hint with a refresh button, or the
// heading, four figures, a chart of memory and processor use (once there are two points to join) and the
// newest samples.
KdsCard {
    id: card
    required property HistoryTrendController controller

    function levelColor(level: string): color {
        return level === "critical" ? Theme.error : level === "warning" ? Theme.orange : Theme.primary
    }

    implicitHeight: content.implicitHeight + 24

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        BusyIndicator {
            visible: card.controller.view === "loading"
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }

        ColumnLayout {
            objectName: "historyMessage"
            visible: card.controller.view === "empty" || card.controller.view === "error"
            Layout.fillWidth: true
            spacing: 8
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.controller.view === "error" ? card.controller.errorText : card.controller.emptyText
                color: card.controller.view === "error" ? Theme.error : Theme.textBody
                font.pixelSize: 15
            }
            KdsButton {
                objectName: "historyRefresh"
                Layout.alignment: Qt.AlignHCenter
                text: card.controller.refreshText
                onClicked: card.controller.load()
            }
            Label {
                visible: card.controller.view === "empty"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.controller.hintText
                color: Theme.textMuted
                font.pixelSize: 12
            }
        }

        ColumnLayout {
            visible: card.controller.view === "content"
            Layout.fillWidth: true
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Label { objectName: "historyHeading"; Layout.fillWidth: true; text: card.controller.heading; color: Theme.textStrong; font.pixelSize: 15 }
                KdsButton { style: "text"; text: card.controller.refreshText; onClicked: card.controller.load() }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: card.controller.stats
                    delegate: ColumnLayout {
                        id: stat
                        required property var modelData
                        objectName: "historyStat"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 2
                        // Filling the column (a layout of fixed-width items would not grow): the figure centred in
                        // its quarter of the card.
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: stat.modelData.value
                            color: card.levelColor(stat.modelData.level)
                            font.pixelSize: 22
                            font.bold: true
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: stat.modelData.label
                            color: Theme.textMuted
                            font.pixelSize: 12
                        }
                    }
                }
            }

            // Memory and processor use over the loaded samples, oldest on the left, 0 to 100 % upwards.
            Item {
                objectName: "historyChart"
                visible: card.controller.hasChart
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                Rectangle { anchors.fill: parent; color: Theme.transparent; border.color: Theme.divider; radius: 4 }
                Repeater {
                    model: [0.25, 0.5, 0.75]
                    delegate: Rectangle {
                        required property real modelData
                        x: 0
                        width: parent.width
                        y: parent.height * (1 - modelData)
                        height: 1
                        color: Theme.divider
                        opacity: 0.6
                    }
                }
                Shape {
                    antialiasing: true
                    id: chart
                    anchors.fill: parent
                    anchors.margins: 4
                    ShapePath {
                        strokeColor: Theme.primary
                        strokeWidth: 2
                        fillColor: Theme.transparent
                        scale: Qt.size(chart.width, chart.height)
                        PathPolyline { path: card.controller.memPoints }
                    }
                    ShapePath {
                        strokeColor: Theme.orange
                        strokeWidth: 2
                        fillColor: Theme.transparent
                        scale: Qt.size(chart.width, chart.height)
                        PathPolyline { path: card.controller.cpuPoints }
                    }
                }
            }
            RowLayout {
                visible: card.controller.hasChart
                spacing: 16
                RowLayout { spacing: 4; Rectangle { implicitWidth: 14; implicitHeight: 3; color: Theme.primary } Label { text: card.controller.memLegend; color: Theme.textMuted; font.pixelSize: 12 } }
                RowLayout { spacing: 4; Rectangle { implicitWidth: 14; implicitHeight: 3; color: Theme.orange } Label { text: card.controller.cpuLegend; color: Theme.textMuted; font.pixelSize: 12 } }
            }

            Label { text: card.controller.recentTitle; font.weight: Font.DemiBold; color: Theme.textStrong; font.pixelSize: 14 }
            Repeater {
                model: card.controller.rows
                delegate: RowLayout {
                    id: sample
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        implicitWidth: 22
                        implicitHeight: 20
                        radius: 4
                        color: Theme.tintChosen(sample.modelData.peak ? Theme.orange : Theme.grey)
                        Label { anchors.centerIn: parent; text: sample.modelData.badge; font.pixelSize: 12; color: sample.modelData.peak ? Theme.orange : Theme.grey }
                    }
                    Label { text: sample.modelData.time; color: Theme.textMuted; font.pixelSize: 13 }
                    Label { Layout.fillWidth: true; text: sample.modelData.values; color: Theme.textBody; font.pixelSize: 13; elide: Text.ElideRight }
                }
            }
        }
    }
}
