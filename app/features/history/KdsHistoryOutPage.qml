pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The served-dish history: grouping and time-range row, search field, a paged grid of cards (with the chosen
// card's lines beside it in split mode), the batch-undo bar and the page bar. Every rule and text comes from
// the controller.
Page {
    id: root
    required property RoutePage route
    required property KdsHistoryController controller
    readonly property KdsHistoryTexts t: root.controller.texts
    readonly property color pageColor: root.controller.dark ? Theme.black : Theme.pageBackground
    readonly property color cardColor: root.controller.dark ? Theme.cardBackgroundDark : Theme.cardBackground
    readonly property color inkColor: root.controller.dark ? Theme.white : Theme.textPrimary
    readonly property color mutedColor: root.controller.dark ? Theme.divider : Theme.textMuted

    background: Rectangle { color: root.pageColor }
    header: KdsTitleBar {
        title: root.t.title
        showBack: true
        onBack: root.controller.back()
        ToolButton {
            objectName: "refreshButton"
            contentItem: KdsIcon { name: "refresh"; color: Theme.onPrimary }
            background: Item {}
            onClicked: root.controller.refresh()
        }
    }

    // A small icon button in a 44 × 44 box. Light on purpose: a page of table cards holds hundreds of them, so
    // they share the page's one tooltip instead of carrying a control and a tooltip each.
    component ActionButton: Item {
        id: action
        property string iconName
        property real iconSize: 20
        property string tip
        signal clicked()
        implicitWidth: 44
        implicitHeight: 44
        KdsIcon {
            anchors.centerIn: parent
            name: action.iconName
            size: Math.max(12, Math.min(44, action.iconSize))
            color: root.inkColor
        }
        TapHandler { onTapped: action.clicked() }
        HoverHandler {
            onHoveredChanged: {
                if (hovered) {
                    actionTip.parent = action
                    actionTip.text = action.tip
                    actionTip.open()
                } else if (actionTip.parent === action) {
                    actionTip.close()
                }
            }
        }
    }

    ToolTip { id: actionTip }

    // The actions of one served line: (quantity), reprint, call, complete, undo. A plain row, not a layout: a
    // page of table cards holds a hundred of them, and a page turn would lay out each again.
    component LineActions: Row {
        id: actions
        property string lineId
        property string qtyText
        property real iconSize: 20
        property bool showComplete: true
        property bool showQty: false
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: actions.showQty
            text: actions.qtyText
            font.bold: true
            color: root.inkColor
        }
        ActionButton {
            objectName: "reprintButton"
            iconName: "print"; iconSize: actions.iconSize; tip: root.t.reprint
            onClicked: root.controller.reprintLine(actions.lineId)
        }
        ActionButton {
            objectName: "callButton"
            visible: root.controller.lineCall
            iconName: "volume_up"; iconSize: actions.iconSize; tip: root.t.call
            onClicked: root.controller.callLine(actions.lineId)
        }
        ActionButton {
            objectName: "completeButton"
            visible: actions.showComplete && root.controller.lineComplete
            iconName: "check"; iconSize: actions.iconSize; tip: root.t.complete
            onClicked: root.controller.completeLine(actions.lineId)
        }
        ActionButton {
            objectName: "undoButton"
            iconName: "undo"; iconSize: actions.iconSize; tip: root.t.undo
            onClicked: root.controller.undoLine(actions.lineId)
        }
    }

    component Tick: CheckBox {
        id: tick
        property string lineId
        property bool ticked
        property bool canTick
        checked: tick.ticked
        enabled: tick.canTick
        padding: 0
        onToggled: root.controller.toggleLine(tick.lineId)
    }

    // Normal mode by dish: one served line.
    component LineCard: Rectangle {
        id: lineCard
        required property string lineId
        required property string name
        required property string lineQty
        required property bool ticked
        required property bool canTick
        required property string label
        required property bool waitShown
        required property string waitText
        required property color waitColor
        color: root.cardColor
        radius: Theme.cardRadius
        border.width: lineCard.ticked ? 2 : 1
        border.color: lineCard.ticked ? Theme.orange : Theme.divider
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Tick { lineId: lineCard.lineId; ticked: lineCard.ticked; canTick: lineCard.canTick }
                Text {
                    Layout.fillWidth: true
                    text: lineCard.name
                    elide: Text.ElideRight
                    color: root.inkColor
                    font.pixelSize: root.controller.nameFontSize
                    font.bold: true
                }
                Text { text: lineCard.lineQty; color: root.inkColor; font.bold: true }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: lineCard.label
                    elide: Text.ElideRight
                    color: root.mutedColor
                    font.pixelSize: 12
                }
                KdsWaitBadge { visible: lineCard.waitShown; text: lineCard.waitText; color: lineCard.waitColor }
            }
            Item { Layout.fillHeight: true }
            LineActions {
                Layout.alignment: Qt.AlignRight
                lineId: lineCard.lineId
            }
        }
    }

    // Split mode by dish: one dish with its served quantity.
    component DishCard: KdsCard {
        id: dishCard
        required property int index
        required property string title
        required property string qtyText
        required property bool showQty
        required property bool chosen
        interactive: true
        surface: dishCard.chosen ? Theme.orangePale : root.cardColor
        onTapped: root.controller.chooseCard(dishCard.index)
        // The chosen card's border, over a fill of the card's own colour.
        Rectangle {
            anchors.fill: parent
            color: dishCard.surface
            radius: Theme.cardRadius
            border.width: dishCard.chosen ? 2 : 0
            border.color: Theme.orange
        }
        Rectangle {
            visible: dishCard.showQty
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            width: pill.implicitWidth + 12
            height: pill.implicitHeight + 4
            radius: height / 2
            color: Theme.orange
            Text { id: pill; anchors.centerIn: parent; text: dishCard.qtyText; color: Theme.white; font.bold: true }
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: dishCard.title
            color: root.inkColor
            font.pixelSize: root.controller.nameFontSize
            font.bold: true
        }
    }

    // Split mode by table or order: tap to list its lines in the side panel.
    component CompactCard: KdsCard {
        id: compact
        required property int index
        required property string title
        required property string countText
        required property bool chosen
        required property var time
        interactive: true
        surface: compact.chosen ? Theme.orangePale : root.cardColor
        onTapped: root.controller.chooseCard(compact.index)
        Rectangle {
            anchors.fill: parent
            color: compact.surface
            radius: Theme.cardRadius
            border.width: compact.chosen ? 2 : 0
            border.color: Theme.orange
        }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 4
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: compact.title
                color: root.inkColor
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: compact.countText
                color: root.mutedColor
                font.pixelSize: 12
            }
            KdsTimeText { Layout.alignment: Qt.AlignHCenter; view: compact.time }
        }
    }

    // Normal mode by table or order: its served lines with their actions, and the card's call and complete.
    // The body shows whole rows, with a sign counting those below, and scrolls to them.
    component FullCard: Rectangle {
        id: full
        required property int index
        required property string title
        required property string countText
        required property int lineCount
        required property var lines
        color: root.cardColor
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.divider
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 4
            // The card's call and complete sit in its title row: a short card (three rows of cards on a small
            // screen) keeps its height for the served lines.
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    Layout.fillWidth: true
                    text: full.title
                    elide: Text.ElideRight
                    color: root.inkColor
                    font.pixelSize: 16
                    font.bold: true
                }
                Text { text: full.countText; color: root.mutedColor; font.pixelSize: 12 }
                KdsButton {
                    objectName: "cardCallButton"
                    leftPadding: 8
                    rightPadding: 8
                    font.pixelSize: 14
                    visible: full.lineCount > 0 && root.controller.cardCall
                    style: "text"
                    boxHeight: 32
                    minimumWidth: 48
                    text: root.t.call
                    onClicked: root.controller.callCard(full.index)
                }
                KdsButton {
                    objectName: "cardCompleteButton"
                    leftPadding: 8
                    rightPadding: 8
                    font.pixelSize: 14
                    visible: full.lineCount > 0
                    style: "text"
                    boxHeight: 32
                    minimumWidth: 48
                    text: root.t.complete
                    onClicked: root.controller.completeCard(full.index)
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
            Text {
                visible: full.lineCount === 0
                Layout.fillHeight: true
                text: root.t.empty
                color: root.mutedColor
                font.pixelSize: 12
            }
            KdsCardLines {
                id: body
                visible: full.lineCount > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: full.lines
                rowHeight: 44
                // The card keeps its rows' model across pages: rows that go are kept for the rows that come.
                reuseItems: true
                // Anchors rather than a layout, for the same reason as the actions.
                delegate: Item {
                    id: row
                    required property string lineId
                    required property string name
                    required property string lineQty
                    required property bool waitShown
                    required property string waitText
                    required property color waitColor
                    width: ListView.view.width
                    height: body.rowHeight
                    opacity: body.shows(row) ? 1 : 0
                    Text {
                        anchors.left: parent.left
                        anchors.right: rowEnd.left
                        anchors.rightMargin: 5
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.name
                        elide: Text.ElideRight
                        color: root.inkColor
                        font.pixelSize: root.controller.rowNameFontSize
                    }
                    Row {
                        id: rowEnd
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        KdsWaitBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.waitShown
                            text: row.waitText
                            color: row.waitColor
                        }
                        LineActions { lineId: row.lineId; qtyText: row.lineQty; iconSize: 18; showComplete: false; showQty: true }
                    }
                }
            }
        }
    }

    // One grid per kind of card, only the one of the current grouping and mode holding the cards, so that a
    // page makes only its own cards. A card that leaves the page is kept for the next one that comes: a page
    // turn, a keystroke or a chip hands new rows to the cards there are instead of making new ones. The kept
    // cards go with the model: a view's pooled delegates do not follow a model it is given again, and one
    // would come back showing the row it had (an undone dish in the place of a served one).
    component CardGrid: GridView {
        id: cardGrid
        property string kind
        property bool reuse: true
        objectName: "historyGrid_" + cardGrid.kind
        anchors.fill: parent
        anchors.margins: 4
        interactive: false
        reuseItems: cardGrid.reuse && cardGrid.visible
        visible: root.controller.cardKind === cardGrid.kind
        cellWidth: Math.floor(width / root.controller.columns)
        cellHeight: Math.floor(height / root.controller.rows)
        model: cardGrid.visible ? root.controller.cards : null
    }
    KdsRefreshOverlay {
        anchors.fill: parent
        refreshing: root.controller.refreshing

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            enabled: !root.controller.busy

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 12
                KdsDisplayModeTabs {
                    objectName: "groupingTabs"
                    model: root.controller.groupingTabs
                    currentIndex: root.controller.groupingIndex
                    onModeChosen: mode => root.controller.chooseGrouping(mode)
                }
                // The range chips sit at the right end and scroll from there when the row is short.
                Flickable {
                    id: chipsFlick
                    objectName: "rangeChips"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    contentWidth: chipRow.width
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    onWidthChanged: chipsFlick.contentX = Math.max(0, chipRow.width - chipsFlick.width)
                    Row {
                        id: chipRow
                        x: Math.max(0, chipsFlick.width - chipRow.width)
                        spacing: 8
                        Repeater {
                            model: root.controller.rangeChips
                            delegate: KdsChip {
                                required property var modelData
                                required property int index
                                label: modelData.label
                                selected: modelData.selected
                                onTapped: root.controller.chooseRange(index)
                            }
                        }
                    }
                }
            }

            TextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                leftPadding: 36
                rightPadding: 40
                placeholderText: root.t.searchHint
                text: root.controller.keyword
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch
                onTextEdited: root.controller.setKeyword(search.text)
                KdsIcon {
                    name: "search"
                    size: 20
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.textMuted
                }
                ToolButton {
                    objectName: "clearSearch"
                    visible: search.text !== ""
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: KdsIcon { name: "close"; size: 18; color: Theme.textMuted }
                    background: Item {}
                    ToolTip.visible: hovered
                    ToolTip.text: root.t.clear
                    onClicked: root.controller.clearKeyword()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Item {
                    id: gridArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    onWidthChanged: root.controller.setGridSize(gridArea.width - 16, gridArea.height - 16)
                    onHeightChanged: root.controller.setGridSize(gridArea.width - 16, gridArea.height - 16)

                    Text {
                        objectName: "emptyText"
                        anchors.centerIn: parent
                        visible: lineGrid.count + dishGrid.count + compactGrid.count + fullGrid.count === 0
                        text: root.t.empty
                        color: root.mutedColor
                        font.pixelSize: 24
                    }
                    CardGrid {
                        id: lineGrid
                        kind: "line"
                        delegate: LineCard {
                            width: lineGrid.cellWidth - 8
                            height: lineGrid.cellHeight - 8
                        }
                    }
                    CardGrid {
                        id: dishGrid
                        kind: "dish"
                        delegate: DishCard {
                            width: dishGrid.cellWidth - 8
                            height: dishGrid.cellHeight - 8
                        }
                    }
                    CardGrid {
                        id: compactGrid
                        kind: "compact"
                        delegate: CompactCard {
                            width: compactGrid.cellWidth - 8
                            height: compactGrid.cellHeight - 8
                        }
                    }
                    CardGrid {
                        id: fullGrid
                        kind: "full"
                        // A full card holds the model of its rows: reused for another card, its list of rows
                        // would be given another model while keeping rows of the old one. Its cards are known
                        // by place, so a page turn keeps them anyway.
                        reuse: false
                        delegate: FullCard {
                            width: fullGrid.cellWidth - 8
                            height: fullGrid.cellHeight - 8
                        }
                    }
                }

                Rectangle {
                    objectName: "sidePanel"
                    visible: root.controller.split
                    Layout.preferredWidth: 380
                    Layout.fillHeight: true
                    color: root.cardColor
                    Text {
                        anchors.centerIn: parent
                        visible: sideList.count === 0
                        text: root.t.empty
                        color: root.mutedColor
                    }
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        visible: sideList.count > 0
                        Text {
                            text: root.controller.sideHeader
                            color: root.inkColor
                            font.bold: true
                        }
                        ListView {
                            id: sideList
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            model: root.controller.sideLines
                            delegate: ColumnLayout {
                                id: side
                                required property string lineId
                                required property string name
                                required property string lineQty
                                required property bool ticked
                                required property bool canTick
                                required property string label
                                required property var time
                                width: ListView.view.width
                                spacing: 0
                                RowLayout {
                                    Layout.fillWidth: true
                                    Tick { lineId: side.lineId; ticked: side.ticked; canTick: side.canTick }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            Layout.fillWidth: true
                                            text: side.name
                                            elide: Text.ElideRight
                                            color: root.inkColor
                                            font.pixelSize: root.controller.nameFontSize
                                        }
                                        RowLayout {
                                            Text { text: side.label; color: root.mutedColor; font.pixelSize: 12 }
                                            KdsTimeText { view: side.time }
                                        }
                                    }
                                    LineActions { lineId: side.lineId; qtyText: side.lineQty; showComplete: false; showQty: true }
                                }
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                            }
                        }
                    }
                }
            }

            RowLayout {
                objectName: "batchBar"
                visible: root.controller.showBatchBar
                Layout.fillWidth: true
                Layout.margins: 8
                spacing: 8
                KdsButton {
                    objectName: "selectAllButton"
                    Layout.fillWidth: true
                    fill: Theme.blueGrey
                    text: root.t.selectAll
                    onClicked: root.controller.toggleSelectAll()
                }
                KdsButton {
                    objectName: "batchUndoButton"
                    Layout.fillWidth: true
                    enabled: root.controller.batchEnabled
                    fill: root.controller.batchEnabled ? Theme.red : Theme.grey
                    text: root.t.batch
                    onClicked: root.controller.batchUndo()
                }
            }

            RowLayout {
                objectName: "pageBar"
                visible: root.controller.showPageBar
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "previousPage"
                    enabled: root.controller.canPrevious
                    contentItem: KdsIcon { name: "chevron_left"; color: root.inkColor }
                    onClicked: root.controller.previousPage()
                }
                Text { objectName: "pageText"; text: root.controller.pageText; color: root.inkColor }
                ToolButton {
                    objectName: "nextPage"
                    enabled: root.controller.canNext
                    contentItem: KdsIcon { name: "chevron_right"; color: root.inkColor }
                    onClicked: root.controller.nextPage()
                }
                Item { Layout.fillWidth: true }
            }
        }

        // While an undo runs nothing below the title bar takes input.
        Rectangle {
            objectName: "busyMask"
            anchors.fill: parent
            visible: root.controller.busy
            color: Theme.scrim
            MouseArea { anchors.fill: parent }
            BusyIndicator { anchors.centerIn: parent; running: root.controller.busy }
        }
    }
}
