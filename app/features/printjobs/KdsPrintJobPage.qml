pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The print-job list: the filter chips, then a card per job with its status, reprint button, info rows and
// collapsible detail lines. The settings icon opens the retention dialog, the clear button the clear dialog.
Page {
    id: root
    required property RoutePage route
    required property PrintJobListController controller

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "printJobSettings"
            contentItem: KdsIcon { name: "settings"; color: Theme.onPrimary }
            background: Item {}
            ToolTip.visible: hovered
            ToolTip.text: root.controller.settingsTip
            onClicked: root.controller.openRetention()
        }
        ToolButton {
            objectName: "printJobClear"
            contentItem: Label { text: root.controller.clearText; color: Theme.onPrimary; font.pixelSize: 16 }
            background: Item {}
            onClicked: root.controller.confirmClear()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            objectName: "printJobFilters"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            contentWidth: chipRow.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chipRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: root.controller.chips
                    KdsChip {
                        required property var modelData
                        required property int index
                        label: modelData.label
                        selected: modelData.selected
                        selectedFill: Theme.primary
                        onTapped: root.controller.selectChip(index)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "printJobEmpty"
                anchors.centerIn: parent
                visible: root.controller.empty
                text: root.controller.emptyText
                color: Theme.grey
                font.pixelSize: 16
            }

            ListView {
                id: list
                objectName: "printJobCards"
                anchors.fill: parent
                anchors.margins: 16
                anchors.topMargin: 0
                spacing: 10
                clip: true
                model: root.controller.cards
                delegate: JobCard { width: list.width }
            }
        }
    }

    component JobCard: Rectangle {
        id: card
        required property string jobId
        required property string docType
        required property string reprintedText
        required property string statusText
        required property string statusTone
        required property bool canReprint
        required property var rows
        required property bool hasDetail
        required property string detailHeader
        required property string detailText
        required property bool expanded
        readonly property color toneColor: card.statusTone === "success" ? Theme.green
                                         : card.statusTone === "printing" ? Theme.orange : Theme.red

        implicitHeight: body.implicitHeight + 24
        radius: Theme.cardRadius
        color: Theme.cardBackground
        border.color: Theme.divider

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label { text: card.docType; font.bold: true; font.pixelSize: 16; color: Theme.textStrong }
                Label {
                    visible: card.reprintedText !== ""
                    text: card.reprintedText
                    color: Theme.grey
                    font.pixelSize: 12
                }
                Rectangle {
                    implicitWidth: statusLabel.implicitWidth + 16
                    implicitHeight: statusLabel.implicitHeight + 6
                    radius: height / 2
                    color: Theme.tint(card.toneColor)
                    Label {
                        id: statusLabel
                        anchors.centerIn: parent
                        text: card.statusText
                        color: card.toneColor
                        font.pixelSize: 12
                    }
                }
                Item { Layout.fillWidth: true }
                KdsButton {
                    objectName: "reprintButton"
                    style: "text"
                    enabled: card.canReprint
                    opacity: enabled ? 1 : 0.4
                    text: "\u21bb " + root.controller.reprintText
                    onClicked: root.controller.reprint(card.jobId)
                }
            }

            Repeater {
                model: card.rows
                RowLayout {
                    id: infoRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    // Everything on the first line: a wrapped value grows the row downwards only, and the
                    // icon and label keep their place while the row's height settles.
                    KdsIcon {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        name: infoRow.modelData.icon
                        size: 16
                        color: Theme.grey
                    }
                    Label {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 72
                        text: infoRow.modelData.label
                        color: Theme.grey
                        font.pixelSize: 13
                    }
                    Label {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        text: infoRow.modelData.value
                        wrapMode: Text.Wrap
                        color: infoRow.modelData.error ? Theme.red : Theme.textBody
                        font.pixelSize: 13
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

            Label {
                visible: !card.hasDetail
                text: card.detailHeader
                color: Theme.grey
                font.pixelSize: 13
            }
            ItemDelegate {
                objectName: "detailToggle"
                visible: card.hasDetail
                Layout.fillWidth: true
                padding: 4
                contentItem: RowLayout {
                    Label { text: card.detailHeader; color: Theme.textBody; font.pixelSize: 13 }
                    Item { Layout.fillWidth: true }
                    KdsIcon { name: card.expanded ? "expand_less" : "expand_more"; size: 20; color: Theme.grey }
                }
                onClicked: root.controller.toggleDetails(card.jobId)
            }
            Rectangle {
                visible: card.hasDetail && card.expanded
                Layout.fillWidth: true
                implicitHeight: detail.implicitHeight + 16
                radius: 6
                color: Theme.chipBackground
                Label {
                    id: detail
                    anchors.fill: parent
                    anchors.margins: 8
                    text: card.detailText
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.textBody
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }
}
