pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The sold-out list: the working list on the left (load, save, delete, clear, next-day restore), the store's
// goods on the right (category chips, a paged grid of tiles, the search field). Rules and texts come from the
// controller.
Page {
    id: root
    required property RoutePage route
    required property KdsSoldOutController controller
    readonly property KdsSoldOutTexts t: root.controller.texts
    readonly property color ink: root.controller.dark ? Theme.white : Theme.textPrimary
    readonly property color card: root.controller.dark ? Theme.cardBackgroundDark : Theme.cardBackground

    background: Rectangle { color: root.controller.dark ? Theme.black : Theme.pageBackground }
    header: KdsTitleBar {
        title: root.t.title
        showBack: true
        onBack: root.controller.back()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        // The working list.
        Rectangle {
            objectName: "workingPanel"
            // As wide as its buttons' texts need in the chosen language (a third of the page at most).
            Layout.preferredWidth: Math.min(Math.max(280, panelColumn.implicitWidth + 16), root.width / 3)
            Layout.fillHeight: true
            color: root.card
            radius: Theme.cardRadius
            ColumnLayout {
                id: panelColumn
                anchors.fill: parent
                anchors.margins: 8
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    KdsButton {
                        objectName: "enterButton"
                        busy: root.controller.loadAction.busy
                        Layout.fillWidth: true
                        text: root.t.enter
                        onClicked: root.controller.loadFromCashier()
                    }
                    KdsButton {
                        objectName: "refreshButton"
                        busy: root.controller.loadAction.busy
                        Layout.fillWidth: true
                        fill: Theme.blueGrey
                        text: root.t.refresh
                        onClicked: root.controller.loadFromCashier()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: root.t.nameHeader; color: Theme.textMuted }
                    Label { Layout.preferredWidth: 64 + 44; text: root.t.quantityHeader; color: Theme.textMuted }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Label {
                        anchors.centerIn: parent
                        visible: root.controller.entries.length === 0
                        text: root.t.noEntries
                        color: Theme.textMuted
                    }
                    ListView {
                        objectName: "entryList"
                        anchors.fill: parent
                        clip: true
                        model: root.controller.entries
                        delegate: RowLayout {
                            id: entry
                            required property var modelData
                            width: ListView.view.width
                            height: 44
                            Label {
                                Layout.fillWidth: true
                                text: entry.modelData.name
                                elide: Text.ElideRight
                                color: root.ink
                            }
                            TextField {
                                objectName: "quantityField"
                                Layout.preferredWidth: 64
                                text: entry.modelData.quantity
                                horizontalAlignment: Text.AlignHCenter
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                color: entry.modelData.invalid ? Theme.red : Theme.textPrimary
                                onTextEdited: root.controller.editQuantity(entry.modelData.index, text)
                            }
                            ToolButton {
                                objectName: "deleteEntry"
                                contentItem: KdsIcon { name: "delete"; size: 20; color: Theme.red }
                                background: Item {}
                                onClicked: root.controller.deleteEntry(entry.modelData.index)
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    CheckBox {
                        objectName: "recoverBox"
                        text: root.t.recover
                        checked: root.controller.recoverNextDay
                        onToggled: root.controller.toggleRecover()
                    }
                    Item { Layout.fillWidth: true }
                    KdsButton {
                        objectName: "clearButton"
                        busy: root.controller.clearAction.busy
                        style: "danger"
                        text: root.t.clear
                        onClicked: root.controller.clearAll()
                    }
                    KdsButton {
                        objectName: "saveButton"
                        busy: root.controller.saveAction.busy
                        text: root.t.save
                        onClicked: root.controller.save()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    // Wrapped to the panel: its one long line does not widen it.
                    Layout.preferredWidth: 0
                    text: root.t.hint
                    wrapMode: Text.Wrap
                    color: Theme.textMuted
                    font.pixelSize: 11
                }
            }
        }

        // The goods.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.controller.chips
                    delegate: KdsChip {
                        required property var modelData
                        required property int index
                        objectName: "categoryChip"
                        label: modelData.label
                        selected: modelData.selected
                        onTapped: root.controller.chooseChip(index)
                    }
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "previousChips"
                    enabled: root.controller.canPreviousChips
                    contentItem: KdsIcon { name: "chevron_left"; color: root.ink }
                    onClicked: root.controller.previousChips()
                }
                ToolButton {
                    objectName: "nextChips"
                    enabled: root.controller.canNextChips
                    contentItem: KdsIcon { name: "chevron_right"; color: root.ink }
                    onClicked: root.controller.nextChips()
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label {
                    anchors.centerIn: parent
                    visible: root.controller.tiles.length === 0
                    text: root.t.noGoods
                    color: Theme.textMuted
                    font.pixelSize: 18
                }
                GridView {
                    id: goods
                    objectName: "goodsGrid"
                    anchors.fill: parent
                    interactive: false
                    cellWidth: Math.floor(width / 4)
                    // 3 rows of tiles 1.2 times as wide as high, at most.
                    cellHeight: Math.min(Math.floor((cellWidth - 8) / 1.2) + 8, Math.floor(height / 3))
                    model: root.controller.tiles
                    delegate: Item {
                        id: cell
                        required property var modelData
                        width: goods.cellWidth
                        height: goods.cellHeight
                        KdsCard {
                            id: tile
                            anchors.fill: parent
                            anchors.margins: 4
                            interactive: true
                            surface: cell.modelData.soldOut ? Theme.redPale
                                   : cell.modelData.listed ? Theme.orangePale : root.card
                            onTapped: root.controller.addGoods(cell.modelData.index)
                            Rectangle {
                                anchors.fill: parent
                                color: tile.surface
                                radius: Theme.cardRadius
                                border.width: cell.modelData.listed ? 3 : 0
                                border.color: Theme.orange
                            }
                            ColumnLayout {
                                anchors.centerIn: parent
                                width: parent.width - 16
                                spacing: 4
                                Rectangle {
                                    visible: cell.modelData.soldOut
                                    Layout.alignment: Qt.AlignHCenter
                                    implicitWidth: badge.implicitWidth + 8
                                    implicitHeight: badge.implicitHeight + 2
                                    radius: 3
                                    color: Theme.red
                                    Label { id: badge; anchors.centerIn: parent; text: root.t.soldOut; color: Theme.white; font.pixelSize: 10 }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: cell.modelData.name
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    color: root.ink
                                    font.pixelSize: 16
                                    font.bold: true
                                }
                                Label {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: cell.modelData.cateName
                                    elide: Text.ElideRight
                                    color: Theme.textMuted
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: search
                    objectName: "goodsSearch"
                    Layout.fillWidth: true
                    placeholderText: root.t.searchHint
                    onTextEdited: root.controller.setSearchText(search.text)
                    onAccepted: root.controller.submitSearch()
                }
                ToolButton {
                    objectName: "previousGoods"
                    enabled: root.controller.canPreviousGoods
                    contentItem: KdsIcon { name: "chevron_left"; color: root.ink }
                    onClicked: root.controller.previousGoods()
                }
                Label { objectName: "goodsPageText"; text: root.controller.goodsPageText; color: root.ink }
                ToolButton {
                    objectName: "nextGoods"
                    enabled: root.controller.canNextGoods
                    contentItem: KdsIcon { name: "chevron_right"; color: root.ink }
                    onClicked: root.controller.nextGoods()
                }
            }
        }
    }
}
