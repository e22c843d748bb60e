pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The strip across the top of both kitchen boards: the main row (drawer, search and scan field, view tabs,
// connection light, print-failure badge, then the buttons, or their overflow menu when narrow), the second
// row that carries the view tabs on a narrow bar, and the filter row (the board's own part and the chip
// groups). Every rule and text comes from the controller; this file only lays out. The board gives its
// stage, its two-stage flag, whether it has an all-out action and its part of the filter row, and handles
// the drawer, the view change and all out.
Rectangle {
    id: bar
    required property KdsTopBarController controller
    property bool isDualFlow: false
    property int makeStatus: 0
    property bool hasAllOut: false
    // The board's own part of the filter row (category or area bar, stage tabs): the bar's children, laid
    // out to the row's width; a board without one leaves it empty.
    default property alias boardPart: partSlot.data
    // The search field, for the board's tests.
    readonly property alias searchBar: search
    signal openDrawer()
    signal viewChosen(int mode)
    signal allOut()

    color: Theme.white
    implicitHeight: column.implicitHeight

    Binding { target: bar.controller; property: "barWidth"; value: bar.width }
    Binding { target: bar.controller; property: "isDualFlow"; value: bar.isDualFlow }
    Binding { target: bar.controller; property: "makeStatus"; value: bar.makeStatus }
    Binding { target: bar.controller; property: "hasAllOut"; value: bar.hasAllOut }
    Connections {
        target: bar.controller
        function onAllOutRequested() { bar.allOut() }
    }

    component IconButton: Item {
        id: iconButton
        property string icon
        property string tip
        signal tapped()
        implicitWidth: 44
        implicitHeight: 44
        KdsIcon {
            anchors.centerIn: parent
            name: iconButton.icon
            size: 26
            color: Theme.textStrong
        }
        HoverHandler { id: hover }
        ToolTip.visible: iconButton.tip !== "" && hover.hovered
        ToolTip.text: iconButton.tip
        MouseArea {
            anchors.fill: parent
            onClicked: iconButton.tapped()
        }
    }

    // A plain column, not a layout: a row layout inside a layout that was marked for arranging while it was
    // being arranged (the bar turning wide as it gets its first width) was not arranged again while its
    // size stayed the same, and kept its newly shown items stacked at its left edge. Each row here
    // arranges itself.
    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        RowLayout {
            objectName: "topBarMain"
            x: 16
            width: column.width - 32
            height: 60
            spacing: 8

            IconButton {
                objectName: "drawerButton"
                icon: "menu"
                onTapped: bar.openDrawer()
            }
            KdsSearchBar {
                id: search
                objectName: "searchBar"
                // Its width by the bar's rule, given up (down to 160) when the call button or the
                // print-failure badge would push the buttons or the menu off the bar.
                Layout.preferredWidth: bar.controller.searchWidth
                Layout.maximumWidth: bar.controller.searchWidth
                Layout.minimumWidth: 160
                Layout.fillWidth: true
                text: bar.controller.searchText
                isKeyboardVisible: bar.controller.keyboardVisible
                placeholder: bar.controller.searchPlaceholder
                inputPanel: bar.controller.inputPanel
                onEdited: text => bar.controller.searchChanged(text)
                onSubmitted: text => bar.controller.searchSubmitted(text)
                onToggleKeyboard: bar.controller.toggleKeyboard()
            }
            Item {
                id: mainTabsSlot
                visible: bar.controller.wide
                implicitWidth: viewTabs.implicitWidth
                implicitHeight: viewTabs.implicitHeight
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "connectionLight"
                implicitWidth: 12
                implicitHeight: 12
                radius: 6
                color: bar.controller.connected ? Theme.green : Theme.red
                HoverHandler { id: lightHover }
                ToolTip.visible: lightHover.hovered
                ToolTip.text: bar.controller.connectionTooltip
            }
            // When even a search field of 160 leaves no room for the badge's text, the badge shows its
            // icon only (its tap and long press stay).
            TextMetrics {
                id: failMetrics
                font.pixelSize: 14
                font.bold: true
                text: bar.controller.printFailText
            }
            Rectangle {
                id: failBadge
                objectName: "printFailBadge"
                readonly property real fullWidth: 18 + 4 + failMetrics.advanceWidth + 16
                readonly property real restWidth: 44 + 160 + 12 + (bar.controller.wide ? viewTabs.implicitWidth
                                                                                        + buttons.implicitWidth : 44)
                                                  + 7 * 8
                readonly property bool compact: restWidth + fullWidth > bar.width - 32
                visible: bar.controller.printFailVisible
                implicitWidth: failRow.implicitWidth + 16
                implicitHeight: 32
                radius: 6
                color: Theme.red
                Row {
                    id: failRow
                    anchors.centerIn: parent
                    spacing: 4
                    KdsIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "print_disabled"
                        size: 18
                        color: Theme.white
                    }
                    Text {
                        objectName: "printFailText"
                        visible: !failBadge.compact
                        anchors.verticalCenter: parent.verticalCenter
                        text: bar.controller.printFailText
                        color: Theme.white
                        font.pixelSize: 14
                        font.bold: true
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.controller.openPrintJobs()
                    onPressAndHold: bar.controller.reprintAll()
                }
            }

            // The wide button group.
            Row {
                id: buttons
                objectName: "topBarButtons"
                visible: bar.controller.wide
                spacing: 0
                Rectangle {
                    objectName: "callButton"
                    visible: bar.controller.showCallButton
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: callRow.implicitWidth + 20
                    implicitHeight: 36
                    radius: 8
                    color: bar.controller.callActive ? Theme.orange : Theme.chipBackground
                    Row {
                        id: callRow
                        anchors.centerIn: parent
                        spacing: 4
                        KdsIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "volume_up"
                            size: 20
                            color: bar.controller.callActive ? Theme.white : Theme.textStrong
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: bar.controller.callText
                            font.pixelSize: 15
                            color: bar.controller.callActive ? Theme.white : Theme.textStrong
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: bar.controller.callActive
                        onClicked: bar.controller.triggerAction("callNumber")
                    }
                }
                Item { visible: bar.controller.showCallButton; width: 8; height: 1 }
                IconButton {
                    objectName: "allOutButton"
                    visible: bar.hasAllOut
                    icon: bar.controller.allOutIcon
                    tip: bar.controller.allOutTooltip
                    onTapped: bar.controller.triggerAction("allOut")
                }
                IconButton {
                    objectName: "historyButton"
                    icon: "history"
                    tip: bar.controller.historyTooltip
                    onTapped: bar.controller.triggerAction("history")
                }
                Item { width: 8; height: 1 }
                IconButton {
                    objectName: "refreshButton"
                    icon: "refresh"
                    onTapped: bar.controller.triggerAction("refresh")
                }
            }

            // The narrow bar's overflow menu.
            IconButton {
                id: more
                objectName: "overflowButton"
                visible: !bar.controller.wide && bar.controller.overflowActions.length > 0
                icon: "more_vert"
                tip: bar.controller.moreTooltip
                onTapped: overflow.open()

                Menu {
                    id: overflow
                    objectName: "overflowMenu"
                    y: more.height
                    focus: false
                    Repeater {
                        model: bar.controller.overflowActions
                        delegate: MenuItem {
                            id: menuEntry
                            required property var modelData
                            objectName: "overflow_" + menuEntry.modelData.action
                            focusPolicy: Qt.NoFocus
                            implicitHeight: 48
                            contentItem: Row {
                                spacing: 12
                                KdsIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: menuEntry.modelData.icon
                                    size: 22
                                    color: Theme.textStrong
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: menuEntry.modelData.label
                                    font.pixelSize: 16
                                    color: Theme.textPrimary
                                }
                            }
                            onTriggered: bar.controller.triggerAction(menuEntry.modelData.action)
                        }
                    }
                }
            }
        }

        // The second row: the view tabs of a narrow bar, centred on a full-width band.
        Item {
            objectName: "topBarSecondRow"
            visible: !bar.controller.wide
            width: column.width
            implicitHeight: visible ? viewTabs.implicitHeight + 8 : 0
            Item {
                id: narrowTabsSlot
                anchors.centerIn: parent
                width: viewTabs.implicitWidth
                height: viewTabs.implicitHeight
            }
        }

        // The filter row: the board's part and the chip groups. Only one kind: a run of it; both: one line,
        // the board's part taking the width left by the groups.
        Item {
            id: filterRow
            objectName: "filterRow"
            readonly property bool hasBoardPart: partSlot.children.length > 0
            readonly property bool hasGroups: bar.controller.showTakeoutChips || bar.controller.showDishStatusChips
            visible: filterRow.hasBoardPart || filterRow.hasGroups
            width: column.width
            implicitHeight: visible ? (filterRow.hasBoardPart ? withPart.implicitHeight : groupsOnly.implicitHeight) + 8 : 0

            Flow {
                id: groupsOnly
                visible: !filterRow.hasBoardPart && filterRow.hasGroups
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 4
                KdsFilterChipGroup {
                    objectName: "takeoutChips"
                    visible: bar.controller.showTakeoutChips
                    namePrefix: "takeoutChip"
                    model: bar.controller.takeoutChips
                    tint: Theme.orange
                    onChosen: index => bar.controller.selectTakeoutFilter(index)
                }
                KdsFilterChipGroup {
                    objectName: "dishStatusChips"
                    visible: bar.controller.showDishStatusChips
                    namePrefix: "dishStatusChip"
                    model: bar.controller.dishStatusChips
                    tint: Theme.blueGrey
                    onChosen: index => bar.controller.selectDishStatusFilter(index)
                }
            }

            RowLayout {
                id: withPart
                visible: filterRow.hasBoardPart
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 16
                Item {
                    id: partSlot
                    objectName: "boardPart"
                    Layout.fillWidth: true
                    implicitHeight: partSlot.childrenRect.height
                }
                KdsFilterChipGroup {
                    objectName: "takeoutChips"
                    visible: bar.controller.showTakeoutChips
                    namePrefix: "takeoutChip"
                    model: bar.controller.takeoutChips
                    tint: Theme.orange
                    onChosen: index => bar.controller.selectTakeoutFilter(index)
                }
                KdsFilterChipGroup {
                    objectName: "dishStatusChips"
                    visible: bar.controller.showDishStatusChips
                    namePrefix: "dishStatusChip"
                    model: bar.controller.dishStatusChips
                    tint: Theme.blueGrey
                    onChosen: index => bar.controller.selectDishStatusFilter(index)
                }
            }
        }
    }

    // One instance, in the main row when wide and in the second row when narrow: always shown once.
    KdsDisplayModeTabs {
        id: viewTabs
        objectName: "viewTabs"
        parent: bar.controller.wide ? mainTabsSlot : narrowTabsSlot
        anchors.centerIn: parent
        model: bar.controller.viewTabs
        currentIndex: bar.controller.viewIndex
        onModeChosen: mode => bar.viewChosen(mode)
    }
}
