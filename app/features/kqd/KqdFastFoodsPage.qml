pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The pickup board: the orders by stage in equal columns on black, a card's tap calls its number.
Page {
    id: root
    required property RoutePage route
    required property KqdFastFoodsController controller
    // Sizes derived from it are rounded to whole pixels: a fraction given to a font is cut by the compiled
    // bindings but rounded by the interpreter, so the two builds drew the board's texts a pixel apart.
    readonly property real baseSize: root.controller.baseFontSize

    background: Rectangle { color: Theme.black }

    header: Rectangle {
        objectName: "pickupAppBar"
        implicitHeight: 56
        color: Theme.cardBackgroundDark

        ToolButton {
            id: menuButton
            objectName: "pickupMenuButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: KdsIcon { name: "menu"; color: Theme.white }
            background: Item {}
            onClicked: root.controller.drawer.openDrawer()
        }
        // Centred on the bar like every title bar; the menu button's room is kept free on both sides.
        Label {
            objectName: "pickupTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (menuButton.width + 12))
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            text: root.controller.title
            color: Theme.white
            font.pixelSize: 20
            font.weight: Font.Medium
        }
    }

    footer: Rectangle {
        implicitHeight: 36
        color: Theme.cardBackgroundDark
        Row {
            anchors.centerIn: parent
            spacing: 6
            KdsIcon { name: "info"; size: 14; color: Theme.grey; anchors.verticalCenter: parent.verticalCenter }
            Label {
                objectName: "pickupFooter"
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.footerText
                color: Theme.grey
                font.pixelSize: 12
            }
        }
    }

    Item {
        id: area
        anchors.fill: parent
        anchors.margins: 12
        onWidthChanged: root.controller.setAreaSize(area.width, area.height)
        onHeightChanged: root.controller.setAreaSize(area.width, area.height)
        Component.onCompleted: root.controller.setAreaSize(area.width, area.height)

        // A plain row with computed widths: the columns come and go with the layout, and a layout engine
        // here would be asked about delegates already gone while the page closes.
        Row {
            id: columnRow
            anchors.fill: parent
            spacing: 12
            readonly property int count: Math.max(1, root.controller.columns.length)

            Repeater {
                model: root.controller.columns
                delegate: Rectangle {
                    id: column
                    required property var modelData
                    objectName: "pickupColumn"
                    // Equal widths whatever the content.
                    width: (columnRow.width - columnRow.spacing * (columnRow.count - 1)) / columnRow.count
                    height: columnRow.height
                    radius: 8
                    color: column.modelData.bodyColor
                    border.color: column.modelData.borderColor
                    border.width: 1

                    Rectangle {
                        id: columnHeader
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: Math.round(root.baseSize * 2.2)
                        radius: 8
                        color: column.modelData.headerColor
                        // Square lower corners under the rounded ones.
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: parent.radius
                            color: column.modelData.headerColor
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            KdsIcon {
                                name: column.modelData.icon
                                size: 18
                                color: Theme.white
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                objectName: "pickupCaption"
                                anchors.verticalCenter: parent.verticalCenter
                                text: column.modelData.caption
                                color: Theme.white
                                font.bold: true
                                font.pixelSize: root.baseSize
                            }
                        }
                    }

                    Label {
                        objectName: "pickupEmpty"
                        visible: column.modelData.empty
                        anchors.centerIn: parent
                        text: root.controller.emptyText
                        color: Theme.grey
                        font.pixelSize: Math.round(root.baseSize * 0.8)
                    }

                    ListView {
                        visible: !column.modelData.empty
                        anchors.fill: parent
                        anchors.topMargin: columnHeader.height + 8
                        anchors.margins: 8
                        clip: true
                        spacing: 8
                        model: column.modelData.cards
                        delegate: Rectangle {
                            id: card
                            required property string number
                            required property string table
                            required property bool showTable
                            required property string quantity
                            required property bool highlighted
                            objectName: "pickupCard"
                            width: ListView.view.width
                            implicitHeight: cardLines.implicitHeight + 20
                            radius: 6
                            color: card.highlighted ? root.controller.highlightFill : root.controller.cardFill
                            border.color: card.highlighted ? root.controller.highlightBorder : column.modelData.borderColor
                            border.width: card.highlighted ? 2 : 1
                            Behavior on color { ColorAnimation { duration: 300 } }
                            Behavior on border.color { ColorAnimation { duration: 300 } }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.controller.tapCard(card.number)
                            }

                            ColumnLayout {
                                id: cardLines
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 2

                                RowLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        objectName: "pickupNumber"
                                        Layout.fillWidth: true
                                        text: card.number
                                        elide: Text.ElideRight
                                        font.bold: true
                                        font.pixelSize: Math.round(root.baseSize * 1.2)
                                        color: card.highlighted ? Theme.green : Theme.white
                                        Behavior on color { ColorAnimation { duration: 300 } }
                                    }
                                    Label {
                                        objectName: "pickupQuantity"
                                        text: card.quantity
                                        font.pixelSize: Math.round(root.baseSize * 0.8)
                                        color: column.modelData.quantityColor
                                    }
                                }
                                Label {
                                    objectName: "pickupTable"
                                    visible: card.showTable
                                    Layout.fillWidth: true
                                    text: card.table
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: Math.round(root.baseSize * 0.7)
                                    color: Theme.grey
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppDrawer {
        controller: root.controller.drawer
    }
}
