pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The split kitchen board: the grid of small tiles on the left with its chips and pager, and the panel of
// the selected tile's lines on the right. Every rule, colour and text comes from the controller.
Page {
    id: root
    required property RoutePage route
    required property KdsSplitBoardController controller
    readonly property KdsSplitColours colors: root.controller.colors
    readonly property var busyKeys: root.controller.busyKeys

    background: Rectangle { color: root.colors.page }

    Component.onCompleted: {
        root.controller.setScreenWidth(root.width)
        root.controller.start()
    }
    // The stack sizes a page before it hands the page its controller: that first width is taken above.
    onWidthChanged: {
        if (root.controller)
            root.controller.setScreenWidth(root.width)
    }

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

            // The top bar shared with the normal board; the split board has no all-out action.
            KdsTopBar {
                objectName: "topBar"
                Layout.fillWidth: true
                controller: root.controller.topBar
                isDualFlow: root.controller.isDualFlow
                makeStatus: root.controller.makeStatus
                hasAllOut: false
                onOpenDrawer: root.controller.openDrawer()
                onViewChosen: mode => root.controller.setViewMode(mode)

                // The board's part of the filter row: the category chips (by dish) or the area chips (by table),
                // then, in two-stage work, the page's sale-type and dish-status groups and the stage tabs.
                RowLayout {
                    width: parent ? parent.width : 0
                    spacing: 12
                    ListView {
                        objectName: "chipBar"
                        visible: root.controller.viewMode === 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        model: root.controller.viewMode === 0 ? root.controller.categoryChips : []
                        delegate: KdsChip {
                            required property var modelData
                            required property int index
                            label: modelData.label
                            countText: modelData.countText
                            selected: modelData.selected
                            onTapped: root.controller.selectCategory(index)
                        }
                    }
                    ListView {
                        objectName: "areaBar"
                        visible: root.controller.viewMode === 1
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        model: root.controller.viewMode === 1 ? root.controller.areaChips : []
                        delegate: KdsAreaChip {
                            required property var modelData
                            required property int index
                            label: modelData.label
                            count: modelData.count
                            selected: modelData.selected
                            onTapped: root.controller.selectArea(index)
                        }
                    }
                    Item {
                        visible: root.controller.viewMode === 2
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                    }
                    KdsFilterChipGroup {
                        objectName: "pageTakeoutChips"
                        visible: root.controller.takeoutChips.length > 0
                        namePrefix: "pageTakeoutChip"
                        model: root.controller.takeoutChips
                        tint: Theme.orange
                        onChosen: index => root.controller.selectTakeout(index)
                    }
                    KdsFilterChipGroup {
                        objectName: "pageDishStatusChips"
                        visible: root.controller.dishStatusChips.length > 0
                        namePrefix: "pageDishStatusChip"
                        model: root.controller.dishStatusChips
                        tint: Theme.blueGrey
                        onChosen: index => root.controller.selectDishStatus(index)
                    }
                    KdsMakeModeTabs {
                        objectName: "stageTabs"
                        visible: root.controller.isDualFlow
                        model: root.controller.topBar.makeModeTabs
                        currentIndex: root.controller.topBar.makeModeIndex
                        onStageChosen: stage => root.controller.setMakeStatus(stage)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0

                    ListView {
                        objectName: "channelChips"
                        visible: root.controller.viewMode === 2 && root.controller.channelChips.length > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? 44 : 0
                        Layout.leftMargin: 8
                        orientation: ListView.Horizontal
                        spacing: 8
                        clip: true
                        model: root.controller.channelChips
                        delegate: KdsChip {
                            required property var modelData
                            required property int index
                            label: modelData.label
                            selected: modelData.selected
                            onTapped: root.controller.selectChannel(index)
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
                            color: root.colors.muted
                        }

                        // One grid per kind of tile, each with its own delegate for good and the hidden one's
                        // model let go: a grid whose delegate and model were swapped together handed a tile
                        // the other kind's rows for a moment ("Cannot create delegate", a crash notice each).
                        TileGrid {
                            id: dishGrid
                            visible: !root.controller.isEmpty && root.controller.showDishGrid
                            model: root.controller.showDishGrid ? root.controller.dishTiles : null
                            delegate: dishTile
                        }
                        TileGrid {
                            id: groupGrid
                            visible: !root.controller.isEmpty && !root.controller.showDishGrid
                            model: root.controller.showDishGrid ? null : root.controller.groupTiles
                            delegate: groupTile
                        }
                    }

                    Rectangle {
                        objectName: "pager"
                        visible: root.controller.showPagination
                        Layout.fillWidth: true
                        Layout.preferredHeight: visible ? 48 : 0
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
                                color: root.colors.text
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

                KdsSplitPanel {
                    objectName: "detailPanel"
                    Layout.preferredWidth: root.controller.panelWidth
                    Layout.fillHeight: true
                    controller: root.controller
                }
            }
        }
    }

    component TileGrid: GridView {
        objectName: "tileGrid"
        anchors.fill: parent
        anchors.margins: 4
        interactive: false
        cellWidth: width / Math.max(1, root.controller.columns)
        cellHeight: height / Math.max(1, root.controller.rows)
    }

    component Tag: Rectangle {
        property var tag: ({})
        property real fontSize: 12
        visible: tag.text !== undefined && tag.text !== ""
        implicitWidth: tagLabel.implicitWidth + 8
        implicitHeight: tagLabel.implicitHeight + 2
        radius: 3
        color: tag.color !== undefined ? tag.color : Theme.grey
        Text {
            id: tagLabel
            anchors.centerIn: parent
            text: parent.tag.text !== undefined ? parent.tag.text : ""
            color: parent.tag.textColor !== undefined ? parent.tag.textColor : Theme.white
            font.pixelSize: parent.fontSize
            font.bold: true
        }
    }

    Component {
        id: dishTile
        Item {
            id: dishCell
            required property string key
            required property color background
            required property color border
            required property int borderWidth
            required property var tags
            required property real markFontSize
            required property string qtyText
            required property real qtyFontSize
            required property color qtyColor
            required property string waitingText
            required property bool delivery
            required property string giftPrefix
            required property string name
            required property color nameColor
            required property real nameFontSize
            required property string bigQtyText
            required property real bigQtyFontSize
            // Busy while its double tap's write waits for the answer: dimmed, and it takes no tap meanwhile.
            readonly property bool busy: root.busyKeys.includes(dishCell.key)
            width: dishGrid.cellWidth
            height: dishGrid.cellHeight

            Rectangle {
                objectName: "dishTile"
                anchors.fill: parent
                anchors.margins: 4
                radius: 8
                color: dishCell.background
                border.color: dishCell.border
                border.width: dishCell.borderWidth
                opacity: dishCell.busy ? 0.5 : 1

                MouseArea {
                    anchors.fill: parent
                    enabled: !dishCell.busy
                    onClicked: root.controller.tapTile(dishCell.key)
                    onDoubleClicked: root.controller.doubleTapTile(dishCell.key)
                }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 6
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        visible: dishCell.tags.length > 0 || dishCell.qtyText !== ""
                        Repeater {
                            model: dishCell.tags
                            delegate: Tag { required property var modelData; tag: modelData; fontSize: dishCell.markFontSize }
                        }
                        Item { Layout.fillWidth: true }
                        Rectangle {
                            visible: dishCell.qtyText !== ""
                            radius: 6
                            color: dishCell.qtyColor
                            implicitWidth: badgeLabel.implicitWidth + 10
                            implicitHeight: badgeLabel.implicitHeight + 2
                            Text {
                                id: badgeLabel
                                anchors.centerIn: parent
                                text: dishCell.qtyText
                                color: Theme.white
                                font.bold: true
                                font.pixelSize: dishCell.qtyFontSize
                            }
                        }
                    }
                    Text {
                        visible: dishCell.waitingText !== ""
                        Layout.alignment: Qt.AlignHCenter
                        text: dishCell.waitingText
                        color: Theme.deepOrange
                        font.pixelSize: 10
                    }
                    KdsIcon {
                        visible: dishCell.delivery
                        Layout.alignment: Qt.AlignHCenter
                        name: "motorcycle"
                        size: 16
                        color: Theme.blue
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        textFormat: Text.PlainText
                        text: (dishCell.giftPrefix !== "" ? dishCell.giftPrefix + " " : "") + dishCell.name
                        color: dishCell.nameColor
                        font.pixelSize: dishCell.nameFontSize
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: dishCell.bigQtyText !== ""
                        Layout.alignment: Qt.AlignHCenter
                        text: dishCell.bigQtyText
                        color: dishCell.qtyColor
                        font.bold: true
                        font.pixelSize: dishCell.bigQtyFontSize
                    }
                }
            }
        }
    }

    Component {
        id: groupTile
        Item {
            id: groupCell
            required property string key
            required property bool isTable
            required property bool selected
            required property color border
            required property int borderWidth
            required property color background
            required property var typeTag
            required property string title
            required property color titleColor
            required property real titleFontSize
            required property var tags
            required property bool hasTime
            required property string timeText
            required property color timeColor
            required property real timeFontSize
            required property var countBadge
            required property var areaChip
            required property var channels
            width: groupGrid.cellWidth
            height: groupGrid.cellHeight

            KdsCard {
                anchors.fill: parent
                anchors.margins: 4
                objectName: "groupTile"
                interactive: true
                surface: groupCell.background
                border.color: groupCell.border
                border.width: groupCell.borderWidth
                onTapped: root.controller.tapTile(groupCell.key)
                // The order's or table's debug view in debug mode; nothing otherwise.
                onLongPressed: root.controller.tileLongPress(groupCell.key)

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 6
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        Tag { tag: groupCell.typeTag }
                        Text {
                            Layout.fillWidth: true
                            text: groupCell.title
                            color: groupCell.titleColor
                            font.pixelSize: groupCell.titleFontSize
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Tag { tag: groupCell.countBadge; fontSize: 13 }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater { model: groupCell.tags; delegate: Tag { required property var modelData; tag: modelData } }
                        Tag { tag: groupCell.areaChip }
                        Item { Layout.fillWidth: true }
                    }
                    Item { Layout.fillHeight: true }
                    RowLayout {
                        Layout.fillWidth: true
                        Repeater {
                            model: groupCell.channels
                            delegate: Tag { required property var modelData; tag: modelData; fontSize: 11 }
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            visible: groupCell.hasTime
                            text: groupCell.timeText
                            color: groupCell.timeColor
                            font.pixelSize: groupCell.timeFontSize
                        }
                    }
                }
            }
        }
    }
}
