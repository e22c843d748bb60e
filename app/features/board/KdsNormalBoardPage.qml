pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The normal kitchen board: the top bar with the category or area bar and the stage tabs, the grid of the
// page's cards and the paging bar, inside the connection guard, with the side drawer. Every rule and text
// comes from the controller; this file only lays out.
Page {
    id: root
    required property RoutePage route
    required property KdsNormalBoardController controller
    // The keys of the cards and lines whose write is on its way, as a script array for includes().
    readonly property var busyKeys: root.controller.busyKeys

    background: Rectangle { color: root.controller.dark ? Theme.cardBackgroundDark : Theme.pageBackground }

    Component.onCompleted: root.controller.start()

    // The side drawer that the top bar's menu button opens.
    AppDrawer {
        controller: root.controller.drawer
    }

    // The loading mask and the blocking connection card lie over the whole board, the top bar included.
    KdsConnectionGuard {
        anchors.fill: parent
        controller: root.controller.guard

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            KdsTopBar {
                objectName: "topBar"
                Layout.fillWidth: true
                controller: root.controller.topBar
                isDualFlow: root.controller.isDualFlow
                makeStatus: root.controller.makeStatus
                hasAllOut: true
                onOpenDrawer: root.controller.openDrawer()
                onViewChosen: mode => root.controller.setViewMode(mode)
                onAllOut: root.controller.allOut()

                // The board's own part of the filter row: the category bar (by dish) or the area bar, and the stage
                // tabs of two-stage work.
                RowLayout {
                    width: parent ? parent.width : 0
                    spacing: 12
                    ListView {
                        objectName: "chipBar"
                        visible: root.controller.showDishGrid
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        // Empty outside the by-dish view; read alone, so that only a change of the chips
                        // makes a new list.
                        model: root.controller.categoryChips
                        delegate: KdsChip {
                            required property var modelData
                            required property int index
                            label: modelData.label
                            countText: modelData.countText
                            selected: modelData.selected
                            selectedFill: Theme.blue
                            onTapped: root.controller.selectCategory(index)
                        }
                    }
                    ListView {
                        objectName: "areaBar"
                        visible: !root.controller.showDishGrid
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        // Empty outside the by-table view.
                        model: root.controller.areaChips
                        delegate: KdsAreaChip {
                            required property var modelData
                            required property int index
                            label: modelData.label
                            count: modelData.count
                            selected: modelData.selected
                            onTapped: root.controller.selectArea(index)
                        }
                    }
                    // Two stages: the board's own sale-type and dish-status chips (the top bar shows its
                    // own groups only without two stages).
                    KdsFilterChipGroup {
                        objectName: "takeoutChips"
                        visible: root.controller.showTakeoutChips
                        namePrefix: "boardTakeoutChip"
                        model: root.controller.takeoutChips
                        tint: Theme.orange
                        onChosen: index => root.controller.selectTakeout(index)
                    }
                    KdsFilterChipGroup {
                        objectName: "dishStatusChips"
                        visible: root.controller.showDishStatusChips
                        namePrefix: "boardDishStatusChip"
                        model: root.controller.dishStatusChips
                        tint: Theme.blueGrey
                        onChosen: index => root.controller.selectDishStatus(index)
                    }
                    KdsMakeModeTabs {
                        objectName: "stageTabs"
                        visible: root.controller.showStageTabs
                        model: root.controller.topBar.makeModeTabs
                        currentIndex: root.controller.topBar.makeModeIndex
                        onStageChosen: stage => root.controller.setMakeStatus(stage)
                    }
                }
            }

            Item {
                id: gridArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                onWidthChanged: root.controller.setGridSize(width, height)
                onHeightChanged: root.controller.setGridSize(width, height)

                Text {
                    objectName: "emptyText"
                    anchors.centerIn: parent
                    visible: root.controller.isEmpty
                    text: root.controller.emptyText
                    font.pixelSize: 24
                    color: root.controller.dark ? Theme.white : Theme.textMuted
                }

                // One grid per kind of card, each with its own model and delegate for good: a grid whose
                // delegate and model were swapped together handed a card the other kind's rows for a moment.
                GridView {
                    id: dishGrid
                    objectName: "cardGrid"
                    anchors.fill: parent
                    anchors.margins: 8
                    visible: !root.controller.isEmpty && root.controller.showDishGrid
                    interactive: false
                    cellWidth: width / Math.max(1, root.controller.columns)
                    cellHeight: height / Math.max(1, root.controller.rows)
                    model: root.controller.showDishGrid ? root.controller.dishCards : null
                    delegate: dishCard
                }
                GridView {
                    id: groupGrid
                    objectName: "cardGrid"
                    anchors.fill: parent
                    anchors.margins: 8
                    visible: !root.controller.isEmpty && !root.controller.showDishGrid
                    interactive: false
                    cellWidth: width / Math.max(1, root.controller.columns)
                    cellHeight: height / Math.max(1, root.controller.rows)
                    model: root.controller.showDishGrid ? null : root.controller.groupCards
                    delegate: groupCard
                }
            }

            Rectangle {
                objectName: "pagination"
                Layout.fillWidth: true
                visible: root.controller.showPagination
                implicitHeight: root.controller.showPagination ? 48 : 0
                color: root.controller.barColor
                RowLayout {
                    anchors.centerIn: parent
                    spacing: 16
                    KdsButton {
                        objectName: "prevPage"
                        style: "text"
                        text: "‹"
                        enabled: root.controller.canPrev
                        onClicked: root.controller.prevPage()
                    }
                    Text {
                        objectName: "pageText"
                        text: root.controller.pageText
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: root.controller.dark ? Theme.white : Theme.textStrong
                    }
                    KdsButton {
                        objectName: "nextPage"
                        style: "text"
                        text: "›"
                        enabled: root.controller.canNext
                        onClicked: root.controller.nextPage()
                    }
                }
            }
        }
    }

    // A small coloured box (color) with a text, shown when it has a text. Plain values rather than one map,
    // so that a refresh hands the delegates no new script objects; the aliases keep them in the label.
    component Tag: Rectangle {
        property alias text: tagLabel.text
        property alias textColor: tagLabel.color
        property alias fontSize: tagLabel.font.pixelSize
        visible: tagLabel.text !== ""
        implicitWidth: tagLabel.implicitWidth + 8
        implicitHeight: tagLabel.implicitHeight + 2
        radius: 3
        color: Theme.grey
        Text {
            id: tagLabel
            anchors.centerIn: parent
            color: Theme.white
            font.pixelSize: 12
            font.bold: true
        }
    }

    // A tag of a list role: {text, color, textColor}.
    component ListTag: Tag {
        required property var modelData
        text: modelData.text
        color: modelData.color
        textColor: modelData.textColor
    }

    // A card's button; busy while its tap waits for the answer (dimmed, and taps are not taken).
    component CardButton: Rectangle {
        property var button: ({})
        property bool busy: false
        signal tapped()
        implicitWidth: buttonLabel.implicitWidth + 16
        implicitHeight: 30
        radius: 4
        color: button.color
        opacity: busy ? 0.5 : 1
        Text {
            id: buttonLabel
            anchors.centerIn: parent
            text: parent.button.label
            color: Theme.white
            font.bold: true
            font.pixelSize: 14
        }
        MouseArea { anchors.fill: parent; enabled: !parent.busy; onClicked: parent.tapped() }
    }

    // A taste, remark or add-on line of a dish card: shown when it has a text, and only while it fits whole
    // in the room (height) its card leaves.
    component ExtraLine: Text {
        property real room: 0
        objectName: "dishExtraLine"
        width: parent ? parent.width : 0
        visible: text !== ""
        opacity: y + height <= room ? 1 : 0
        elide: Text.ElideRight
    }

    Component {
        id: dishCard
        Item {
            id: dishCell
            required property string key
            required property color border
            required property int borderWidth
            required property color background
            required property string deliveryText
            required property color deliveryColor
            required property color deliveryTextColor
            required property var tags
            required property string title
            required property color titleColor
            required property real titleFontSize
            required property string waitText
            required property color waitColor
            required property color waitTextColor
            required property real waitFontSize
            required property string itemName
            required property real nameFontSize
            required property color nameColor
            required property string channelText
            required property color channelColor
            required property color channelTextColor
            required property string qtyText
            required property real qtyFontSize
            required property string attrText
            required property string remarkText
            required property string addText
            required property real extraFontSize
            required property bool hasTime
            required property string timeText
            required property color timeColor
            required property var buttons
            required property string tapAction
            width: dishGrid.cellWidth
            height: dishGrid.cellHeight

            KdsCard {
                objectName: "dishCard"
                anchors.fill: parent
                anchors.margins: 4
                interactive: true
                surface: dishCell.background
                border.color: dishCell.border
                border.width: dishCell.borderWidth
                onTapped: root.controller.dishAction(dishCell.key, dishCell.tapAction)
                onLongPressed: root.controller.dishLongPress(dishCell.key)

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Tag {
                            text: dishCell.deliveryText
                            color: dishCell.deliveryColor
                            textColor: dishCell.deliveryTextColor
                        }
                        Repeater { model: dishCell.tags; delegate: ListTag {} }
                        Text {
                            Layout.fillWidth: true
                            text: dishCell.title
                            color: dishCell.titleColor
                            font.pixelSize: dishCell.titleFontSize
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Tag {
                            text: dishCell.waitText
                            color: dishCell.waitColor
                            textColor: dishCell.waitTextColor
                            fontSize: dishCell.waitFontSize
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: dishCell.itemName
                            color: dishCell.nameColor
                            font.pixelSize: dishCell.nameFontSize
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Tag {
                            text: dishCell.channelText
                            color: dishCell.channelColor
                            textColor: dishCell.channelTextColor
                            fontSize: 11
                        }
                        Text {
                            text: dishCell.qtyText
                            color: Theme.orange
                            font.pixelSize: dishCell.qtyFontSize
                            font.bold: true
                        }
                    }
                    // The taste, remark and add-on lines take the room that is left: the time and the
                    // buttons keep their place at the card's foot, and a line that does not fit whole is
                    // left out rather than cut.
                    Item {
                        id: extraLines
                        objectName: "dishExtraLines"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Column {
                            width: parent.width
                            spacing: 4
                            // Three plain rows rather than a repeater over them: a page holds one set per card.
                            ExtraLine {
                                text: dishCell.attrText
                                color: Theme.purple
                                font.pixelSize: dishCell.extraFontSize
                                room: extraLines.height
                            }
                            ExtraLine {
                                text: dishCell.remarkText
                                color: Theme.red
                                font.pixelSize: dishCell.extraFontSize
                                room: extraLines.height
                            }
                            ExtraLine {
                                text: dishCell.addText
                                color: Theme.blue
                                font.pixelSize: dishCell.extraFontSize
                                room: extraLines.height
                            }
                        }
                    }
                    RowLayout {
                        objectName: "dishFooter"
                        Layout.fillWidth: true
                        Text {
                            text: dishCell.timeText
                            visible: dishCell.hasTime
                            color: dishCell.timeColor
                        }
                        Item { Layout.fillWidth: true }
                        Repeater {
                            model: dishCell.buttons
                            delegate: CardButton {
                                required property var modelData
                                button: modelData
                                busy: root.busyKeys.includes(dishCell.key)
                                onTapped: root.controller.dishAction(dishCell.key, modelData.action)
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: groupCard
        Item {
            id: groupCell
            required property string key
            required property bool isTable
            required property color border
            required property int borderWidth
            required property color background
            required property string typeText
            required property color typeColor
            required property color typeTextColor
            required property string title
            required property color titleColor
            required property real titleFontSize
            required property var tags
            required property bool hasTime
            required property string timeText
            required property color timeColor
            required property real timeFontSize
            required property var rows
            required property string emptyText
            required property var channels
            required property var footerButtons
            required property string pendingOut
            required property string pendingMake
            width: groupGrid.cellWidth
            height: groupGrid.cellHeight

            KdsCard {
                anchors.fill: parent
                anchors.margins: 4
                // Long presses only (the debug view); a tap on the free area does nothing.
                interactive: true
                surface: groupCell.background
                pressedSurface: groupCell.background
                onLongPressed: root.controller.cardLongPress(groupCell.key)
                border.color: groupCell.border
                border.width: groupCell.borderWidth

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Tag {
                            text: groupCell.typeText
                            color: groupCell.typeColor
                            textColor: groupCell.typeTextColor
                        }
                        Text {
                            Layout.fillWidth: true
                            text: groupCell.title
                            color: groupCell.titleColor
                            font.pixelSize: groupCell.titleFontSize
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Repeater { model: groupCell.tags; delegate: ListTag {} }
                        Text {
                            visible: groupCell.hasTime
                            text: groupCell.timeText
                            color: groupCell.timeColor
                            font.pixelSize: groupCell.timeFontSize
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                    Text {
                        visible: groupCell.emptyText !== ""
                        Layout.alignment: Qt.AlignHCenter
                        text: groupCell.emptyText
                        color: Theme.textMuted
                    }
                    KdsCardLines {
                        id: lines
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        spacing: 6
                        model: groupCell.rows
                        delegate: ColumnLayout {
                            id: lineRow
                            required property string key
                            required property var tags
                            required property string name
                            required property real nameFontSize
                            required property color nameColor
                            required property bool struck
                            required property string waitText
                            required property color waitColor
                            required property color waitTextColor
                            required property real waitFontSize
                            required property string channelText
                            required property color channelColor
                            required property color channelTextColor
                            required property bool hasTime
                            required property string timeText
                            required property color timeColor
                            required property color iconColor
                            required property real timeFontSize
                            required property var buttons
                            required property string qtyText
                            required property color qtyColor
                            required property color qtyTextColor
                            required property real qtyFontSize
                            required property string remarkText
                            required property real remarkFontSize
                            width: ListView.view.width
                            spacing: 2
                            opacity: lines.shows(lineRow) ? 1 : 0
                            TapHandler {
                                onLongPressed: root.controller.lineLongPress(groupCell.key, lineRow.key)
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Repeater { model: lineRow.tags; delegate: ListTag {} }
                                Text {
                                    Layout.fillWidth: true
                                    text: lineRow.name
                                    color: lineRow.nameColor
                                    font.pixelSize: lineRow.nameFontSize
                                    font.strikeout: lineRow.struck
                                    elide: Text.ElideRight
                                }
                                Tag {
                                    text: lineRow.waitText
                                    color: lineRow.waitColor
                                    textColor: lineRow.waitTextColor
                                    fontSize: lineRow.waitFontSize
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Tag {
                                    text: lineRow.channelText
                                    color: lineRow.channelColor
                                    textColor: lineRow.channelTextColor
                                    fontSize: 11
                                }
                                KdsIcon {
                                    visible: lineRow.hasTime
                                    name: "alarm"
                                    size: lineRow.timeFontSize
                                    color: lineRow.iconColor
                                }
                                Text {
                                    visible: lineRow.hasTime
                                    text: lineRow.timeText
                                    color: lineRow.timeColor
                                    font.pixelSize: lineRow.timeFontSize
                                }
                                Item { Layout.fillWidth: true }
                                Repeater {
                                    model: lineRow.buttons
                                    delegate: CardButton {
                                        required property var modelData
                                        // A little lower than a card's own buttons: one more row fits.
                                        implicitHeight: 26
                                        button: modelData
                                        busy: root.busyKeys.includes(lineRow.key)
                                        onTapped: root.controller.lineAction(groupCell.key, lineRow.key, modelData.action)
                                    }
                                }
                                Tag {
                                    text: lineRow.qtyText
                                    color: lineRow.qtyColor
                                    textColor: lineRow.qtyTextColor
                                    fontSize: lineRow.qtyFontSize
                                }
                            }
                            Text {
                                visible: lineRow.remarkText !== ""
                                text: lineRow.remarkText
                                color: Theme.red
                                font.pixelSize: lineRow.remarkFontSize
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater { model: groupCell.channels; delegate: ListTag { fontSize: 11 } }
                        Repeater {
                            model: groupCell.footerButtons
                            delegate: CardButton {
                                required property var modelData
                                Layout.fillWidth: true
                                button: modelData
                                busy: root.busyKeys.includes(groupCell.key)
                                onTapped: root.controller.cardAction(groupCell.key, modelData.action)
                            }
                        }
                        KdsBadge {
                            objectName: "pendingOutBadge"
                            visible: groupCell.pendingOut !== ""
                            text: groupCell.pendingOut
                            color: Theme.orange
                            TapHandler { onTapped: root.controller.showBadgeTip("out", groupCell.pendingOut) }
                        }
                        KdsBadge {
                            objectName: "pendingMakeBadge"
                            visible: groupCell.pendingMake !== ""
                            text: groupCell.pendingMake
                            color: Theme.green
                            TapHandler { onTapped: root.controller.showBadgeTip("make", groupCell.pendingMake) }
                        }
                    }
                }
            }
        }
    }
}
