pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Mode selection: one card per working mode, a power button to leave the program.
Page {
    id: root
    required property RoutePage route
    required property KdsSelectModelController controller
    readonly property var metrics: controller.layoutForWidth(width)

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        ToolButton {
            objectName: "exitButton"
            contentItem: KdsIcon { name: "power_settings_new"; color: Theme.onPrimary }
            background: Item {}
            ToolTip.visible: hovered
            ToolTip.text: root.controller.exitTooltip
            onClicked: root.controller.exitProgram()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: grid.implicitHeight + 2 * grid.anchors.margins
        clip: true

        GridLayout {
            id: grid
            objectName: "modeGrid"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: root.metrics.spacing
            columns: root.metrics.columns
            columnSpacing: root.metrics.spacing
            rowSpacing: root.metrics.spacing

            Repeater {
                model: root.controller.cards
                delegate: KdsCard {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "modeCard" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: root.metrics.cardHeight
                    interactive: true
                    onTapped: root.controller.choose(card.index)

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 10

                        Rectangle {
                            Layout.preferredWidth: root.metrics.iconBox
                            Layout.preferredHeight: root.metrics.iconBox
                            radius: 12
                            color: Theme.tint(card.modelData.accent)
                            KdsIcon {
                                anchors.centerIn: parent
                                name: card.modelData.icon
                                size: root.metrics.iconSize
                                color: card.modelData.accent
                            }
                        }
                        Label {
                            objectName: "modeTitle"
                            Layout.fillWidth: true
                            text: card.modelData.title
                            font.pixelSize: root.metrics.titleSize
                            font.bold: true
                            // A long title (English ones) shrinks to the card's width before it is cut.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.textPrimary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.description
                            font.pixelSize: root.metrics.descSize
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.textMuted
                        }
                    }
                }
            }
        }
    }
}
