pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The operations assistant: the device, its resources and network, the folder sizes, the sampler's settings,
// the history of samples and the graphics adapters on one scrolling page; the title bar leads to the item
// trace, the diagnostics upload and a new collection.
Page {
    id: root
    required property RoutePage route
    required property OpsAssistantController controller

    function levelColor(level: string): color {
        return level === "critical" ? Theme.error : level === "warning" ? Theme.orange : Theme.primary
    }

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "opsItemTrace"
            ToolTip.text: root.controller.itemTraceTip
            ToolTip.visible: hovered
            contentItem: KdsIcon { name: "timeline"; color: Theme.onPrimary }
            background: Item {}
            onClicked: root.controller.openItemTrace()
        }
        ToolButton {
            objectName: "opsUpload"
            ToolTip.text: root.controller.uploadTip
            ToolTip.visible: hovered
            contentItem: KdsIcon { name: "cloud_upload"; color: Theme.onPrimary }
            background: Item {}
            onClicked: root.controller.uploadLogs()
        }
        Label {
            objectName: "opsUpdated"
            visible: root.controller.updatedText !== ""
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: root.controller.updatedText
            color: Theme.onPrimary
            font.pixelSize: 12
        }
        ToolButton {
            objectName: "opsRefresh"
            enabled: !root.controller.loading
            ToolTip.text: root.controller.refreshTip
            ToolTip.visible: hovered
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                KdsIcon { anchors.centerIn: parent; visible: !root.controller.loading; name: "refresh"; color: Theme.onPrimary }
                BusyIndicator { anchors.centerIn: parent; width: 18; height: 18; visible: root.controller.loading; running: visible }
            }
            background: Item {}
            onClicked: root.controller.refresh()
        }
    }

    // Loading view.
    ColumnLayout {
        objectName: "opsLoading"
        anchors.centerIn: parent
        visible: root.controller.body === "loading"
        spacing: 12
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
        Label { Layout.alignment: Qt.AlignHCenter; text: root.controller.loadingText; color: Theme.textBody; font.pixelSize: 15 }
    }

    // Error view, only before the first snapshot.
    ColumnLayout {
        objectName: "opsError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: root.controller.body === "error"
        spacing: 12
        KdsIcon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 48; color: Theme.error }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.controller.errorText
            color: Theme.textBody
            font.pixelSize: 15
        }
        KdsButton {
            objectName: "opsRetry"
            Layout.alignment: Qt.AlignHCenter
            text: root.controller.retryText
            onClicked: root.controller.refresh()
        }
    }

    Flickable {
        objectName: "opsScroll"
        anchors.fill: parent
        visible: root.controller.body === "content"
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: parent.width - 32
            x: 16
            y: 16
            spacing: 12

            // Who and what this is.
            Rectangle {
                objectName: "opsTopBar"
                Layout.fillWidth: true
                implicitHeight: topRow.implicitHeight + 24
                radius: Theme.cardRadius
                color: Theme.primaryContainer
                RowLayout {
                    id: topRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Repeater {
                        model: root.controller.topItems
                        delegate: RowLayout {
                            id: topItem
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 8
                            Rectangle { visible: topItem.index > 0; implicitWidth: 1; Layout.fillHeight: true; color: Theme.grey }
                            KdsIcon { name: topItem.modelData.icon; color: Theme.onPrimaryContainer }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { text: topItem.modelData.label; color: Theme.textMuted; font.pixelSize: 12 }
                                Label {
                                    Layout.fillWidth: true
                                    text: topItem.modelData.value
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Theme.onPrimaryContainer
                                    font.pixelSize: 15
                                }
                            }
                        }
                    }
                }
            }

            SectionTitle { section: 0 }
            KdsCard {
                objectName: "opsDeviceCard"
                Layout.fillWidth: true
                implicitHeight: deviceWrap.implicitHeight + 24
                KdsFlexWrap {
                    id: deviceWrap
                    x: 12
                    y: 12
                    width: parent.width - 24
                    minItemWidth: 340
                    spacing: 24
                    KvColumn { rows: root.controller.deviceLeft }
                    KvColumn { rows: root.controller.deviceRight }
                }
            }

            SectionTitle { section: 1 }
            KdsFlexWrap {
                objectName: "opsResources"
                Layout.fillWidth: true
                minItemWidth: 300
                spacing: 12
                Repeater {
                    model: root.controller.resourceCards
                    delegate: MetricRingCard {}
                }
            }
            KdsCard {
                visible: root.controller.disks.length === 0
                Layout.fillWidth: true
                implicitHeight: 48
                Label { anchors.centerIn: parent; text: root.controller.noDisksText; color: Theme.textMuted }
            }
            KdsFlexWrap {
                objectName: "opsDisks"
                visible: root.controller.disks.length > 0
                Layout.fillWidth: true
                minItemWidth: 180
                spacing: 10
                maxColumns: root.controller.disks.length
                Repeater {
                    model: root.controller.disks
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        readonly property color tone: chip.modelData.level === "critical" ? Theme.red
                            : chip.modelData.level === "warning" ? Theme.orange : Theme.green
                        implicitHeight: chipColumn.implicitHeight + 16
                        radius: 8
                        color: chip.modelData.tinted ? Theme.tint(chip.tone) : Theme.chipBackground
                        border.color: chip.modelData.tinted ? Theme.tintEdge(chip.tone) : Theme.divider
                        ColumnLayout {
                            id: chipColumn
                            x: 10
                            y: 8
                            width: parent.width - 20
                            spacing: 2
                            RowLayout {
                                spacing: 6
                                Label { text: chip.modelData.path; font.bold: true; color: Theme.textStrong; font.pixelSize: 15 }
                                Repeater {
                                    model: chip.modelData.tags
                                    delegate: Label {
                                        required property string modelData
                                        text: modelData
                                        color: chip.tone
                                        font.pixelSize: 11
                                    }
                                }
                            }
                            Label { text: chip.modelData.detail; color: chip.tone; font.pixelSize: 13 }
                        }
                    }
                }
            }

            SectionTitle { section: 2 }
            KdsFlexWrap {
                objectName: "opsNetwork"
                Layout.fillWidth: true
                minItemWidth: 300
                spacing: 12
                Repeater {
                    model: root.controller.latencyCards
                    delegate: MetricRingCard {}
                }
            }
            KdsFlexWrap {
                objectName: "opsNetwork"
                Layout.fillWidth: true
                minItemWidth: 300
                spacing: 12
                Repeater {
                    model: root.controller.linkCards
                    delegate: MetricRingCard {}
                }
            }
            KdsCard {
                Layout.fillWidth: true
                implicitHeight: netRows.implicitHeight + 24
                ColumnLayout {
                    id: netRows
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Repeater {
                        model: root.controller.networkRows
                        delegate: InfoRow {}
                    }
                }
            }

            SectionTitle { section: 3 }
            KdsCard {
                visible: root.controller.storagePending
                Layout.fillWidth: true
                implicitHeight: 48
                Label { anchors.centerIn: parent; text: root.controller.storagePendingText; color: Theme.textMuted }
            }
            KdsFlexWrap {
                objectName: "opsStorage"
                visible: !root.controller.storagePending
                Layout.fillWidth: true
                minItemWidth: 260
                spacing: 12
                Repeater {
                    model: root.controller.storageCards
                    delegate: StorageCard {}
                }
            }
            Rectangle {
                visible: !root.controller.storagePending
                Layout.fillWidth: true
                implicitHeight: 56
                radius: Theme.cardRadius
                color: Theme.surfaceVariant
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    Label { text: root.controller.storageTotalLabel; color: Theme.textBody; font.pixelSize: 15 }
                    Item { Layout.fillWidth: true }
                    Label { objectName: "opsStorageTotal"; text: root.controller.storageTotal; color: Theme.textStrong; font.pixelSize: 22; font.bold: true }
                }
            }

            SectionTitle { section: 4 }
            SamplerConfigCard { Layout.fillWidth: true; controller: root.controller.sampler }

            SectionTitle { section: 5 }
            HistoryTrendCard { Layout.fillWidth: true; controller: root.controller.history }

            SectionTitle { section: 6 }
            KdsCard {
                objectName: "opsGpus"
                Layout.fillWidth: true
                implicitHeight: gpuColumn.implicitHeight + 24
                ColumnLayout {
                    id: gpuColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Label {
                        visible: root.controller.gpus.length === 0
                        text: root.controller.noGpuText
                        color: Theme.textMuted
                        font.pixelSize: 14
                    }
                    Repeater {
                        model: root.controller.gpus
                        delegate: ColumnLayout {
                            id: gpu
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 6
                            Rectangle { visible: gpu.index > 0; Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                            Repeater {
                                model: gpu.modelData
                                delegate: InfoRow {}
                            }
                        }
                    }
                }
            }
            Item { implicitHeight: 8 }
        }
    }

    component SectionTitle: RowLayout {
        id: title
        required property int section
        readonly property var entry: root.controller.sections[title.section]
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        KdsIcon { name: title.entry.icon; color: Theme.primary; size: 22 }
        Label { text: title.entry.title; font.bold: true; font.pixelSize: 17; color: Theme.textStrong }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
    }

    component KvColumn: ColumnLayout {
        id: kvColumn
        required property var rows
        spacing: 8
        Repeater {
            model: kvColumn.rows
            delegate: RowLayout {
                id: kvRow
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredHeight: 24
                spacing: 8
                Label {
                    Layout.preferredWidth: 96
                    text: kvRow.modelData.label
                    color: Theme.textMuted
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: kvRow.modelData.value
                    color: Theme.textStrong
                    font.pixelSize: kvRow.modelData.emphasised ? 16 : 14
                    font.bold: kvRow.modelData.emphasised
                    elide: Text.ElideRight
                }
            }
        }
    }

    component InfoRow: RowLayout {
        id: info
        required property var modelData
        Layout.fillWidth: true
        spacing: 8
        // One line each: a wrapping value made the row as tall as its first, narrow layout pass and drew the
        // label of the next row over it.
        Label { Layout.preferredWidth: 88; text: info.modelData.label; color: Theme.textMuted; font.pixelSize: 13 }
        Label { Layout.fillWidth: true; text: info.modelData.value; color: Theme.textStrong; font.pixelSize: 14; elide: Text.ElideRight }
    }

    component MetricRingCard: KdsCard {
        id: card
        required property var modelData
        readonly property color tone: root.levelColor(card.modelData.level)
        implicitHeight: 112
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            MetricRing {
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                progress: card.modelData.progress
                tone: card.tone
                text: card.modelData.ringText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: card.modelData.title; color: Theme.textMuted; font.pixelSize: 13; elide: Text.ElideRight }
                    Rectangle {
                        implicitWidth: badgeText.implicitWidth + 12
                        implicitHeight: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: Theme.tint(card.tone)
                        Label { id: badgeText; anchors.centerIn: parent; text: card.modelData.badge; color: card.tone; font.pixelSize: 11 }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: card.modelData.value
                    color: card.tone
                    font.pixelSize: 22
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.modelData.hasSubtitle
                    text: card.modelData.subtitle
                    color: Theme.textMuted
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
        }
    }

    component StorageCard: KdsCard {
        id: storage
        required property var modelData
        property bool expanded: false
        readonly property color accent: storage.modelData.accent === "error" ? Theme.error
            : storage.modelData.accent === "tertiary" ? Theme.secondary : Theme.primary
        implicitHeight: storageColumn.implicitHeight + 24
        ColumnLayout {
            id: storageColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.tintStrong(storage.accent)
                    KdsIcon { anchors.centerIn: parent; name: "folder"; color: storage.accent }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; text: storage.modelData.title; color: Theme.textStrong; font.pixelSize: 15; elide: Text.ElideRight }
                    Label { text: storage.modelData.files; color: Theme.textMuted; font.pixelSize: 12 }
                }
                ColumnLayout {
                    spacing: 2
                    Label { Layout.alignment: Qt.AlignRight; text: storage.modelData.size; font.bold: true; color: Theme.textStrong; font.pixelSize: 15 }
                    Label { Layout.alignment: Qt.AlignRight; text: storage.modelData.hint; color: Theme.textMuted; font.pixelSize: 11 }
                }
            }
            KdsButton {
                visible: storage.modelData.children.length > 0
                style: "text"
                text: storage.modelData.detailText
                onClicked: storage.expanded = !storage.expanded
            }
            Repeater {
                model: storage.expanded ? storage.modelData.children : []
                delegate: RowLayout {
                    id: child
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    KdsIcon { name: "description"; size: 18; color: storage.accent }
                    Label { Layout.fillWidth: true; text: child.modelData.label; color: Theme.textBody; font.pixelSize: 13; elide: Text.ElideMiddle }
                    Label { text: child.modelData.size; color: Theme.textBody; font.pixelSize: 13 }
                }
            }
        }
    }
}
