pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The return page: title bar with the reason menu, search bar, grouping tabs, category tabs (by dish), a paged
// grid of order, table or dish cards. Rules and texts come from the controller.
Page {
    id: root
    required property RoutePage route
    required property KdsRetreatFoodController controller
    readonly property KdsRetreatFoodTexts t: root.controller.texts
    readonly property color ink: root.controller.dark ? Theme.white : Theme.textPrimary
    readonly property color card: root.controller.dark ? Theme.cardBackgroundDark : Theme.cardBackground

    background: Rectangle { color: root.controller.dark ? Theme.black : Theme.pageBackground }
    header: KdsTitleBar {
        title: root.t.title
        showBack: true
        onBack: root.controller.back()
        ToolButton {
            objectName: "reasonMenuButton"
            contentItem: KdsIcon { name: "filter_list"; color: Theme.onPrimary }
            background: Item {}
            onClicked: reasonMenu.open()
            Menu {
                id: reasonMenu
                objectName: "reasonMenu"
                Repeater {
                    model: root.controller.reasons
                    delegate: MenuItem {
                        required property var modelData
                        required property int index
                        text: modelData.label
                        checkable: true
                        checked: modelData.chosen
                        onTriggered: root.controller.chooseReason(index)
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            KdsSearchBar {
                Layout.fillWidth: true
                text: root.controller.searchText
                isKeyboardVisible: root.controller.keyboardVisible
                placeholder: root.t.searchHint
                onEdited: text => root.controller.editSearch(text)
                onSubmitted: text => root.controller.submitSearch(text)
                onToggleKeyboard: root.controller.toggleKeyboard()
            }
            ToolButton {
                objectName: "refreshButton"
                contentItem: KdsIcon { name: "refresh"; color: root.ink }
                onClicked: root.controller.refresh()
            }
        }

        KdsDisplayModeTabs {
            objectName: "groupingTabs"
            model: root.controller.groupingTabs
            currentIndex: root.controller.groupingIndex
            onModeChosen: mode => root.controller.chooseGrouping(mode)
        }

        ListView {
            objectName: "categoryTabs"
            visible: root.controller.categoryTabs.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 36 : 0
            orientation: ListView.Horizontal
            spacing: 16
            clip: true
            model: root.controller.categoryTabs
            delegate: Label {
                id: tab
                required property var modelData
                required property int index
                text: tab.modelData.label
                color: tab.modelData.selected ? Theme.red : root.ink
                font.underline: tab.modelData.selected
                font.pixelSize: 16
                verticalAlignment: Text.AlignVCenter
                height: 36
                TapHandler { onTapped: root.controller.chooseCategory(tab.index) }
            }
        }

        Item {
            id: gridArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            onWidthChanged: root.controller.setGridSize(gridArea.width, gridArea.height)
            onHeightChanged: root.controller.setGridSize(gridArea.width, gridArea.height)

            ColumnLayout {
                anchors.centerIn: parent
                visible: root.controller.cards.length === 0
                KdsIcon { Layout.alignment: Qt.AlignHCenter; name: "inbox"; size: 64; color: Theme.grey }
                Label { objectName: "emptyText"; text: root.controller.emptyText; color: Theme.textMuted; font.pixelSize: 18 }
            }
            GridView {
                id: grid
                objectName: "retreatGrid"
                anchors.fill: parent
                interactive: false
                cellWidth: Math.floor(width / root.controller.columns)
                cellHeight: Math.floor(height / root.controller.rows)
                model: root.controller.cards
                delegate: Item {
                    id: cell
                    required property var modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    KdsCard {
                        anchors.fill: parent
                        anchors.margins: 4
                        clip: true
                        interactive: true
                        surface: root.card
                        onTapped: root.controller.tapCard(cell.modelData.index)
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 4
                            RowLayout {
                                visible: cell.modelData.kind === "table"
                                KdsIcon { name: "table_restaurant"; size: 20; color: root.ink }
                            }
                            Label {
                                Layout.fillWidth: true
                                text: cell.modelData.kind === "dish" ? cell.modelData.name : cell.modelData.title
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: root.ink
                                font.pixelSize: cell.modelData.kind === "dish" ? root.controller.dishFontSize : 16
                                font.bold: true
                            }
                            Label {
                                visible: cell.modelData.kind !== "dish"
                                text: cell.modelData.countText !== undefined ? cell.modelData.countText : ""
                                color: Theme.textMuted
                            }
                            Label {
                                visible: cell.modelData.kind === "order" && cell.modelData.remark !== ""
                                Layout.fillWidth: true
                                text: cell.modelData.remark !== undefined ? cell.modelData.remark : ""
                                elide: Text.ElideRight
                                color: Theme.textMuted
                            }
                            RowLayout {
                                visible: cell.modelData.kind === "dish"
                                spacing: 12
                                Label {
                                    text: cell.modelData.remainingText !== undefined ? cell.modelData.remainingText : ""
                                    color: root.ink
                                }
                                Label {
                                    text: cell.modelData.returnableText !== undefined ? cell.modelData.returnableText : ""
                                    color: Theme.textMuted
                                }
                            }
                            Item { Layout.fillHeight: true }
                            KdsButton {
                                objectName: "retreatButton"
                                visible: cell.modelData.kind === "dish"
                                Layout.fillWidth: true
                                boxHeight: 34
                                fill: Theme.red
                                text: root.t.retreat
                                onClicked: root.controller.tapCard(cell.modelData.index)
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "pageBar"
            visible: root.controller.showPageBar
            Layout.alignment: Qt.AlignHCenter
            ToolButton {
                objectName: "previousPage"
                enabled: root.controller.canPrevious
                contentItem: KdsIcon { name: "chevron_left"; color: root.ink }
                onClicked: root.controller.previousPage()
            }
            Label { objectName: "pageText"; text: root.controller.pageText; color: root.ink }
            ToolButton {
                objectName: "nextPage"
                enabled: root.controller.canNext
                contentItem: KdsIcon { name: "chevron_right"; color: root.ink }
                onClicked: root.controller.nextPage()
            }
        }
    }
}
