pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The split board's detail panel: the selected tile's header, its attribute tabs, one card per line with
// its tick, quantity field and actions, and the batch row. Layout only; the controller decides.
Rectangle {
    id: panel
    required property KdsSplitBoardController controller
    readonly property KdsSplitColours colors: panel.controller.colors
    readonly property var busyKeys: panel.controller.busyKeys
    color: panel.colors.panel

    ColumnLayout {
        objectName: "panelHint"
        anchors.centerIn: parent
        width: parent.width - 24
        visible: !panel.controller.hasSelection
        spacing: 8
        KdsIcon {
            Layout.alignment: Qt.AlignHCenter
            name: panel.controller.panelIcon
            size: 40
            color: panel.colors.muted
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.controller.panelHint
            font.pixelSize: 13
            color: panel.colors.muted
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: panel.controller.hasSelection
        spacing: 0

        Rectangle {
            objectName: "panelHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(48, headerRow.implicitHeight + 12)
            color: panel.colors.header
            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 8
                spacing: 6
                Text {
                    objectName: "panelTitle"
                    Layout.fillWidth: true
                    text: panel.controller.panelTitle
                    color: Theme.white
                    font.bold: true
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Rectangle {
                    visible: panel.controller.pendingText !== ""
                    radius: 10
                    color: Theme.white
                    implicitWidth: pendingLabel.implicitWidth + 14
                    implicitHeight: pendingLabel.implicitHeight + 4
                    Text {
                        id: pendingLabel
                        anchors.centerIn: parent
                        text: panel.controller.pendingText
                        color: panel.colors.header
                        font.bold: true
                        font.pixelSize: 13
                    }
                }
                Repeater {
                    model: panel.controller.headerButtons
                    delegate: Rectangle {
                        id: headerButton
                        required property var modelData
                        readonly property bool busy: panel.busyKeys.includes("header:" + modelData.action)
                        opacity: busy ? 0.5 : 1
                        radius: 6
                        color: modelData.filled ? Theme.red : Theme.white
                        implicitWidth: headerLabel.implicitWidth + 16
                        implicitHeight: 28
                        Text {
                            id: headerLabel
                            anchors.centerIn: parent
                            text: headerButton.modelData.label
                            font.bold: true
                            font.pixelSize: 13
                            color: headerButton.modelData.filled ? Theme.white : panel.colors.header
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: !headerButton.busy
                            onClicked: panel.controller.headerAction(headerButton.modelData.action)
                        }
                    }
                }
            }
        }

        ListView {
            objectName: "attrTabs"
            visible: panel.controller.attrTabs.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 44 : 0
            Layout.leftMargin: 6
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            model: panel.controller.attrTabs
            delegate: Rectangle {
                id: attrTab
                required property var modelData
                required property int index
                radius: 14
                y: 7
                implicitHeight: 30
                implicitWidth: attrRow.implicitWidth + 20
                color: modelData.selected ? Theme.orange : panel.colors.clear
                border.width: modelData.selected ? 0 : 1
                border.color: panel.colors.tabOutline
                Row {
                    id: attrRow
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        text: attrTab.modelData.label
                        font.pixelSize: 13
                        color: attrTab.modelData.selected ? Theme.white : panel.colors.text
                    }
                    Text {
                        text: attrTab.modelData.countText
                        font.pixelSize: 12
                        color: attrTab.modelData.selected ? Theme.white : panel.colors.header
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: panel.controller.selectAttrTab(attrTab.index) }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                objectName: "noDetails"
                anchors.centerIn: parent
                visible: panel.controller.noDetails
                text: panel.controller.noDetailsText
                color: panel.colors.muted
            }
            ListView {
                objectName: "panelLines"
                anchors.fill: parent
                anchors.margins: 6
                spacing: 6
                clip: true
                model: panel.controller.panelLines
                delegate: lineCard
            }
        }

        Rectangle {
            objectName: "panelActions"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: panel.colors.actionRow
            RowLayout {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 6
                Repeater {
                    model: panel.controller.panelActions
                    delegate: Rectangle {
                        id: actionButton
                        required property var modelData
                        readonly property bool busy: panel.busyKeys.includes("panel:" + modelData.action)
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 6
                        color: panel.colors.clear
                        opacity: modelData.enabled && !busy ? 1 : 0.4
                        border.width: 1
                        border.color: panel.colors.header
                        Text {
                            anchors.centerIn: parent
                            horizontalAlignment: Text.AlignHCenter
                            text: actionButton.modelData.label
                            color: panel.colors.header
                            font.pixelSize: 12
                            font.bold: true
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: actionButton.modelData.enabled && !actionButton.busy
                            onClicked: panel.controller.panelAction(actionButton.modelData.action)
                        }
                    }
                }
            }
        }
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
        id: lineCard
        Rectangle {
            id: card
            required property string key
            required property bool ticked
            required property color background
            required property color borderColor
            required property int borderWidth
            required property real fontSize
            required property string clockText
            required property string waitText
            required property color waitColor
            required property string tableLabel
            required property string qtyText
            required property color qtyColor
            required property var tags
            required property real markFontSize
            required property string marks
            required property color marksColor
            required property string name
            required property string specsText
            required property string packText
            required property var channel
            required property string addText
            required property string attrText
            required property string remarkText
            required property string fieldText
            required property real maxValue
            required property bool allowDecimal
            required property bool showAction
            required property string actionLabel
            required property color actionColor
            required property string greenTip
            // Busy while its action or more menu waits for the answer: the controls dim and take no tap.
            readonly property bool busy: panel.busyKeys.includes(card.key)
            width: ListView.view.width
            implicitHeight: content.implicitHeight + 12
            radius: 8
            color: card.background
            border.color: card.borderColor
            border.width: card.borderWidth

            MouseArea {
                anchors.fill: parent
                onClicked: panel.controller.toggleTick(card.key)
            }

            ColumnLayout {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    KdsIcon {
                        name: card.ticked ? "check_box" : "check_box_outline_blank"
                        size: 18
                        color: card.ticked ? panel.colors.tickOn : panel.colors.tickOff
                    }
                    Text {
                        visible: card.clockText !== ""
                        text: card.clockText
                        font.pixelSize: card.fontSize - 3
                        color: panel.colors.muted
                    }
                    Rectangle {
                        visible: card.waitText !== ""
                        radius: 4
                        color: panel.colors.waitChip
                        implicitWidth: waitLabel.implicitWidth + 8
                        implicitHeight: waitLabel.implicitHeight + 2
                        Text {
                            id: waitLabel
                            anchors.centerIn: parent
                            text: card.waitText
                            font.pixelSize: card.fontSize - 3
                            color: card.waitColor
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: card.tableLabel
                        font.pixelSize: card.fontSize
                        font.weight: Font.DemiBold
                        color: panel.colors.text
                        elide: Text.ElideRight
                    }
                    Text {
                        text: card.qtyText
                        font.pixelSize: card.fontSize
                        font.bold: true
                        color: card.qtyColor
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    // The name row; in debug mode a long press on it opens the line's debug view, and a tap
                    // still ticks the line.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: nameRow.implicitHeight
                        Flow {
                            id: nameRow
                            width: parent.width
                            spacing: 4
                            Repeater {
                                model: card.tags
                                delegate: Tag { required property var modelData; tag: modelData; fontSize: card.markFontSize }
                            }
                            Text {
                                visible: card.marks !== ""
                                text: card.marks
                                font.pixelSize: card.fontSize - 2
                                font.bold: true
                                color: card.marksColor
                            }
                            Text {
                                text: card.name
                                font.pixelSize: card.fontSize
                                font.weight: Font.DemiBold
                                color: panel.colors.text
                            }
                            Text {
                                visible: card.specsText !== ""
                                text: card.specsText
                                font.pixelSize: card.fontSize
                                color: panel.colors.text
                            }
                            Text {
                                visible: card.packText !== ""
                                text: card.packText
                                font.pixelSize: 12
                                color: panel.colors.muted
                            }
                        }
                        MouseArea {
                            objectName: "lineNameArea"
                            anchors.fill: nameRow
                            enabled: panel.controller.debugMode
                            onClicked: panel.controller.toggleTick(card.key)
                            onPressAndHold: panel.controller.lineLongPress(card.key)
                        }
                    }
                    Tag { tag: card.channel; fontSize: 11 }
                }

                Repeater {
                    model: [card.addText, card.attrText, card.remarkText]
                    delegate: Text {
                        required property string modelData
                        required property int index
                        Layout.fillWidth: true
                        visible: modelData !== ""
                        text: modelData
                        font.pixelSize: card.fontSize - 2
                        color: index === 0 ? panel.colors.addText : panel.colors.muted
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                    }
                }

                RowLayout {
                    objectName: "lineControls"
                    Layout.fillWidth: true
                    spacing: 6
                    opacity: card.busy ? 0.5 : 1
                    enabled: !card.busy
                    Rectangle {
                        implicitWidth: 56
                        implicitHeight: 36
                        radius: 4
                        color: panel.colors.fieldFill
                        border.width: 1
                        border.color: panel.colors.fieldOutline
                        KdsKeyboardField {
                            objectName: "qtyField"
                            anchors.fill: parent
                            compact: true
                            borderless: true
                            placement: "auto"
                            fieldWidth: 56
                            maxValue: card.maxValue
                            allowDecimal: card.allowDecimal
                            text: card.fieldText
                            textColor: panel.colors.text
                            onEdited: text => panel.controller.setTyped(card.key, text)
                        }
                    }
                    Rectangle {
                        objectName: "lineAction"
                        visible: card.showAction
                        Layout.fillWidth: true
                        implicitHeight: 32
                        radius: 4
                        color: card.actionColor
                        Text {
                            anchors.centerIn: parent
                            text: card.actionLabel
                            color: Theme.white
                            font.bold: true
                        }
                        MouseArea { anchors.fill: parent; onClicked: panel.controller.lineAction(card.key) }
                    }
                    Item { visible: !card.showAction; Layout.fillWidth: true }
                    ToolButton {
                        objectName: "lineMore"
                        implicitWidth: 28
                        implicitHeight: 32
                        contentItem: KdsIcon { name: "more_vert"; size: 20; color: panel.colors.muted }
                        background: Item {}
                        ToolTip.visible: hovered
                        ToolTip.text: panel.controller.moreText
                        onClicked: panel.controller.lineMore(card.key)
                    }
                    ToolButton {
                        visible: card.showAction
                        implicitWidth: 28
                        implicitHeight: 32
                        contentItem: KdsIcon { name: "check_circle"; size: 20; color: Theme.green }
                        background: Item {}
                        ToolTip.visible: hovered
                        ToolTip.text: card.greenTip
                        onClicked: panel.controller.lineAction(card.key)
                    }
                }
            }
        }
    }
}
