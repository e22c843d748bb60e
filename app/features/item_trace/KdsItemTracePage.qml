pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The item trace: a search by dish, table and order number within a time range, and the found rows as
// timeline cards, anomalies flagged, with copies to the clipboard. Everything it shows comes from the
// controller.
Page {
    id: root
    required property RoutePage route
    required property KdsItemTraceController controller
    readonly property KdsItemTraceTexts texts: root.controller.texts

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.texts.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "traceCopyAll"
            visible: root.controller.canCopyAll
            contentItem: KdsIcon { name: "content_copy"; color: Theme.onPrimary }
            background: Item {}
            ToolTip.visible: hovered
            ToolTip.text: root.texts.copyAll
            onClicked: root.controller.copyAll()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    objectName: "traceItemField"
                    Layout.fillWidth: true
                    placeholderText: root.texts.itemHint
                    text: root.controller.itemText
                    leftPadding: 36
                    font.pixelSize: 16
                    onTextEdited: root.controller.itemText = text
                    onAccepted: root.controller.search()
                    KdsIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 20
                        color: Theme.textMuted
                    }
                }
                KdsButton {
                    objectName: "traceSearch"
                    text: root.texts.search
                    enabled: !root.controller.loading
                    onClicked: root.controller.search()
                }
                ToolButton {
                    objectName: "traceClear"
                    enabled: root.controller.canClear
                    contentItem: KdsIcon {
                        name: "clear_all"
                        color: root.controller.canClear ? Theme.textBody : Theme.textMuted
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: root.texts.clear
                    onClicked: root.controller.clearAll()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    objectName: "traceTableField"
                    Layout.fillWidth: true
                    placeholderText: root.texts.tableHint
                    text: root.controller.tableText
                    font.pixelSize: 16
                    onTextEdited: root.controller.tableText = text
                    onAccepted: root.controller.search()
                }
                TextField {
                    objectName: "traceOrderField"
                    Layout.fillWidth: true
                    placeholderText: root.texts.orderHint
                    text: root.controller.orderText
                    font.pixelSize: 16
                    onTextEdited: root.controller.orderText = text
                    onAccepted: root.controller.search()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                KdsChip {
                    objectName: "traceByItem"
                    label: root.texts.byItem
                    selected: !root.controller.byOrder
                    selectedFill: Theme.primary
                    onTapped: root.controller.setByOrder(false)
                }
                KdsChip {
                    objectName: "traceByOrder"
                    label: root.texts.byOrder
                    selected: root.controller.byOrder
                    selectedFill: Theme.primary
                    onTapped: root.controller.setByOrder(true)
                }
                ComboBox {
                    objectName: "traceRange"
                    Layout.leftMargin: 8
                    Layout.preferredWidth: 120
                    model: root.controller.timeRangeLabels
                    currentIndex: root.controller.timeRange
                    font.pixelSize: 14
                    onActivated: index => root.controller.setTimeRange(index)
                }
                KdsChip {
                    objectName: "traceOnlyAnomalies"
                    Layout.leftMargin: 8
                    label: root.texts.onlyAnomalies
                    selected: root.controller.onlyAnomalies
                    selectedFill: Theme.red
                    onTapped: root.controller.setOnlyAnomalies(!root.controller.onlyAnomalies)
                }
                Item { Layout.fillWidth: true }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: root.controller.body === "loading"
                running: visible
            }
            Label {
                objectName: "traceBodyText"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: root.controller.bodyText !== ""
                text: root.controller.bodyText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.textMuted
                font.pixelSize: 16
                lineHeight: 1.3
            }
            ListView {
                objectName: "traceTimelines"
                anchors.fill: parent
                anchors.margins: 12
                visible: root.controller.body === "list"
                clip: true
                spacing: 12
                model: root.controller.timelines
                delegate: TraceCard {
                    width: ListView.view.width
                    copyTooltip: root.texts.copyTimeline
                    onCopy: key => root.controller.copyTimeline(key)
                }
            }
        }
    }

    // One timeline: title with its copy button, subtitle, anomaly chips, then one line per event.
    component TraceCard: Rectangle {
        id: card
        required property string key
        required property string title
        required property string subtitle
        required property var anomalies
        required property var lines
        property string copyTooltip
        signal copy(string key)

        implicitHeight: cardColumn.implicitHeight + 24
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.divider

        ColumnLayout {
            id: cardColumn
            x: 12
            y: 12
            width: card.width - 24
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    elide: Text.ElideRight
                    color: Theme.textStrong
                    font.pixelSize: 17
                    font.bold: true
                }
                ToolButton {
                    implicitWidth: 36
                    implicitHeight: 36
                    contentItem: KdsIcon { name: "content_copy"; size: 20; color: Theme.textMuted }
                    background: Item {}
                    ToolTip.visible: hovered
                    ToolTip.text: card.copyTooltip
                    onClicked: card.copy(card.key)
                }
            }
            Label {
                Layout.fillWidth: true
                visible: card.subtitle !== ""
                text: card.subtitle
                elide: Text.ElideRight
                color: Theme.textMuted
                font.pixelSize: 13
            }
            Flow {
                Layout.fillWidth: true
                visible: card.anomalies.length > 0
                spacing: 6
                Repeater {
                    model: card.anomalies
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        implicitWidth: chipRow.implicitWidth + 16
                        implicitHeight: chipRow.implicitHeight + 8
                        radius: 12
                        color: Theme.red
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            KdsIcon { name: "warning"; size: 16; color: Theme.white }
                            Label { text: chip.modelData; color: Theme.white; font.pixelSize: 13 }
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
            Repeater {
                model: card.lines
                delegate: RowLayout {
                    id: line
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.preferredWidth: 72
                        Layout.alignment: Qt.AlignTop
                        text: line.modelData.time
                        color: Theme.textMuted
                        font.pixelSize: 13
                        font.family: "monospace"
                    }
                    KdsBadge {
                        Layout.alignment: Qt.AlignTop
                        text: line.modelData.label
                        color: line.modelData.color
                        fontSize: 12
                        radius: 4
                    }
                    Label {
                        Layout.fillWidth: true
                        text: line.modelData.text
                        wrapMode: Text.Wrap
                        color: Theme.textBody
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
