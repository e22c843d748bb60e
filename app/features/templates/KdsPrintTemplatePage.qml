pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The template list: a tab per purpose, a grid of cards (name, rename, delete, the template rendered on
// sample data) and the add cell; the restore icon puts back the built-in templates. An opened template is
// edited in the editor shown over the list.
Page {
    id: root
    required property RoutePage route
    required property TemplateListController controller

    background: Rectangle { color: Theme.pageBackground }
    header: Column {
        KdsTitleBar {
            width: parent.width
            title: root.controller.title
            showBack: root.route.canGoBack
            onBack: root.route.goBack()
            ToolButton {
                objectName: "templateRestoreAll"
                contentItem: KdsIcon { name: "restore"; color: Theme.onPrimary }
                background: Item {}
                ToolTip.visible: hovered
                ToolTip.text: root.controller.restoreTip
                onClicked: root.controller.restoreAll()
            }
        }
        Rectangle {
            width: parent.width
            height: 48
            color: Theme.primary
            Flickable {
                anchors.fill: parent
                contentWidth: tabRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: tabRow
                    height: parent.height
                    Repeater {
                        model: root.controller.tabs
                        ItemDelegate {
                            id: tab
                            required property string modelData
                            required property int index
                            height: tabRow.height
                            contentItem: Label {
                                text: tab.modelData
                                color: Theme.onPrimary
                                font.pixelSize: 15
                                font.bold: tab.index === root.controller.currentTab
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                color: Theme.transparent
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width
                                    height: 3
                                    color: Theme.onPrimary
                                    visible: tab.index === root.controller.currentTab
                                }
                            }
                            leftPadding: 24
                            rightPadding: 24
                            onClicked: root.controller.selectTab(tab.index)
                        }
                    }
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "templateGrid"
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        readonly property int columns: root.controller.columnsFor(grid.width)
        cellWidth: Math.floor(grid.width / grid.columns)
        cellHeight: grid.cellWidth * 1.25
        model: root.controller.cards.length + 1
        delegate: Item {
            id: cell
            required property int index
            readonly property bool isAdd: cell.index >= root.controller.cards.length
            readonly property var card: cell.isAdd ? null : root.controller.cards[cell.index]
            width: grid.cellWidth
            height: grid.cellHeight

            Button {
                objectName: "templateAdd"
                visible: cell.isAdd
                anchors.fill: parent
                anchors.margins: 6
                flat: true
                // The plus and its text in the middle of the cell, which is as tall as a template's card.
                contentItem: Item {
                    Column {
                        objectName: "templateAddContent"
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 8
                        KdsIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "add"; size: 32; color: Theme.primary }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: root.controller.addText
                            color: Theme.primary
                            font.pixelSize: 15
                        }
                    }
                }
                background: Rectangle {
                    radius: Theme.cardRadius
                    color: Theme.transparent
                    border.color: Theme.primary
                    border.width: 1
                }
                onClicked: root.controller.addTemplate()
            }

            Rectangle {
                visible: !cell.isAdd
                anchors.fill: parent
                anchors.margins: 6
                radius: Theme.cardRadius
                color: Theme.cardBackground
                border.color: Theme.divider
                clip: true

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.openTemplate(cell.card.id)
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            objectName: "templateName"
                            Layout.fillWidth: true
                            text: cell.card ? cell.card.name : ""
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 15
                            color: Theme.textStrong
                        }
                        ToolButton {
                            contentItem: KdsIcon { name: "edit"; size: 20; color: Theme.grey }
                            background: Item {}
                            ToolTip.visible: hovered
                            ToolTip.text: root.controller.renameTip
                            onClicked: root.controller.renameTemplate(cell.card.id)
                        }
                        ToolButton {
                            contentItem: KdsIcon { name: "delete"; size: 20; color: Theme.red }
                            background: Item {}
                            ToolTip.visible: hovered
                            ToolTip.text: root.controller.deleteTip
                            onClicked: root.controller.deleteTemplate(cell.card.id)
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                    Flickable {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        contentHeight: cardPreview.height
                        interactive: false
                        clip: true
                        TemplatePreview {
                            id: cardPreview
                            lines: cell.card ? cell.card.lines : []
                            paperWidth: cell.card ? cell.card.paperWidth : 80
                            width: Math.min(implicitWidth, parent.width)
                            height: implicitHeight
                            x: (parent.width - width) / 2
                        }
                    }
                }
            }
        }
    }

    // The open editor over the whole page, title bar included: it has its own.
    Repeater {
        model: root.controller.editor !== null ? [root.controller.editor] : []
        TemplateEditorView {
            required property TemplateEditorController modelData
            objectName: "templateEditor"
            parent: root
            z: 10
            width: root.width
            height: root.height
            controller: modelData
            saving: root.controller.saveEdit.busy
        }
    }
}
