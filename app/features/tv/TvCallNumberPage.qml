pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The queue-calling board: the queues with their waiting tickets, the called numbers beside them, the
// advertisement behind both and the call popup on top.
Page {
    id: root
    required property RoutePage route
    required property TvCallNumberController controller
    // The board's sizes follow the whole window, as a television shows it.
    readonly property real windowWidth: root.Window.width > 0 ? root.Window.width : root.width
    readonly property real windowHeight: root.Window.height > 0 ? root.Window.height : root.height

    background: Rectangle { color: Theme.white }
    header: Rectangle {
        objectName: "tvTitleBar"
        implicitHeight: 56
        color: root.controller.barBackground

        ToolButton {
            objectName: "tvMenuButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: KdsIcon { name: "menu"; color: root.controller.barInk }
            background: Item {}
            onClicked: root.controller.openDrawer()
        }
        Label {
            objectName: "tvTitle"
            anchors.centerIn: parent
            text: root.controller.title
            color: root.controller.barInk
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        ToolButton {
            objectName: "tvSettingsButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: KdsIcon { name: "settings"; color: root.controller.barInk }
            background: Item {}
            ToolTip.visible: hovered
            ToolTip.text: root.controller.settingsTooltip
            onClicked: root.controller.openSettings()
        }
    }

    Item {
        id: body
        anchors.fill: parent

        Image {
            objectName: "tvAdvert"
            anchors.fill: parent
            visible: root.controller.hasAdvert
            source: root.controller.advertSource
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        Item {
            id: content
            anchors.fill: parent
            anchors.margins: 8
            readonly property real panelExtent: root.controller.verticalLayout ? root.windowHeight / 4
                                                                                 : root.windowWidth / 4 - 6
            readonly property real panelSpace: root.controller.showCalledList ? content.panelExtent + 8 : 0

            QueueArea {
                objectName: "tvQueueArea"
                x: 0
                y: 0
                width: root.controller.verticalLayout ? content.width : content.width - content.panelSpace
                height: root.controller.verticalLayout ? content.height - content.panelSpace : content.height
            }

            CalledPanel {
                objectName: "tvCalledPanel"
                visible: root.controller.showCalledList
                x: root.controller.verticalLayout ? 0 : content.width - width
                y: root.controller.verticalLayout ? content.height - height : 0
                width: root.controller.verticalLayout ? content.width : content.panelExtent
                height: root.controller.verticalLayout ? content.panelExtent : content.height
            }
        }

        CallPopup {
            objectName: "tvCallPopup"
            anchors.fill: parent
            visible: root.controller.popupShown
        }
    }

    AppDrawer {
        controller: root.controller.drawer
    }

    component QueueArea: Item {
        id: area

        Label {
            objectName: "tvQueueEmpty"
            anchors.centerIn: parent
            visible: root.controller.queueEmpty
            text: root.controller.queueEmptyText
            color: Theme.grey
            font.pixelSize: 20
        }

        ListView {
            id: strip
            objectName: "tvQueueStrip"
            anchors.fill: parent
            visible: !root.controller.queueEmpty
            clip: true
            orientation: root.controller.queueVertical ? ListView.Vertical : ListView.Horizontal
            spacing: 8
            interactive: !root.controller.fitScreen
            boundsBehavior: Flickable.StopAtBounds
            model: root.controller.queues
            // From the area and the controller's count only: nothing the view changes as it lays the cards out.
            readonly property real cardExtent: root.controller.fitScreen
                ? ((root.controller.queueVertical ? area.height : area.width)
                   - 8 * Math.max(0, root.controller.queueCount - 1)) / Math.max(1, root.controller.queueCount)
                : root.controller.queueCardExtentIn(root.controller.queueVertical ? area.height : area.width,
                                                    root.controller.queueCount, root.windowWidth, root.windowHeight)
            readonly property real scrollRange: root.controller.queueVertical ? strip.contentHeight - strip.height
                                                                            : strip.contentWidth - strip.width
            onScrollRangeChanged: root.controller.setScrollRange(strip.scrollRange)

            delegate: QueueCard {
                width: root.controller.queueVertical ? strip.width : strip.cardExtent
                height: root.controller.queueVertical ? strip.cardExtent : strip.height
            }

            NumberAnimation {
                id: scrollAnimation
                target: strip
                property: root.controller.queueVertical ? "contentY" : "contentX"
                duration: 2000
                easing.type: Easing.Linear
            }
            Connections {
                target: root.controller
                function onScrollRequested(toEnd: bool) {
                    scrollAnimation.stop()
                    scrollAnimation.to = toEnd ? strip.scrollRange : 0
                    scrollAnimation.start()
                }
            }
        }
    }

    component QueueCard: Rectangle {
        id: card
        required property string heading
        required property color background
        required property color ink
        required property var tickets
        objectName: "tvQueueCard"
        radius: 20
        color: card.background

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            Label {
                objectName: "tvQueueHeading"
                Layout.fillWidth: true
                text: card.heading
                color: card.ink
                font.pixelSize: 24
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                model: card.tickets
                delegate: RowLayout {
                    id: ticketRow
                    required property var modelData
                    width: ListView.view.width
                    spacing: 8
                    Label {
                        text: ticketRow.modelData.number
                        color: card.ink
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                    }
                    // In a narrow card the details shrink a little rather than hide the waiting time.
                    Label {
                        objectName: "tvTicketDetails"
                        Layout.fillWidth: true
                        text: ticketRow.modelData.details
                        color: card.ink
                        opacity: 0.8
                        font.pixelSize: 20
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 13
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        text: ticketRow.modelData.status
                        color: ticketRow.modelData.called ? Theme.red : card.ink
                        opacity: ticketRow.modelData.called ? 1 : 0.6
                        font.pixelSize: 20
                    }
                }
            }
        }
    }

    component CalledPanel: Rectangle {
        id: panel
        radius: 20
        color: root.controller.calledBackground

        Rectangle {
            id: band
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 48
            radius: 20
            color: root.controller.calledInk
            // Only the two top corners are round.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
            Label {
                anchors.centerIn: parent
                text: root.controller.calledHeading
                color: root.controller.calledBackground
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
        }

        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: band.bottom
            anchors.bottom: parent.bottom
            anchors.margins: 8

            Label {
                objectName: "tvCalledEmpty"
                anchors.centerIn: parent
                visible: root.controller.calledLines.length === 0
                text: root.controller.calledEmptyText
                color: root.controller.calledInk
                font.pixelSize: root.controller.calledFontSize
            }
            ListView {
                objectName: "tvCalledList"
                anchors.fill: parent
                clip: true
                model: root.controller.calledLines
                delegate: Item {
                    id: calledRow
                    required property string modelData
                    required property int index
                    width: ListView.view.width
                    height: calledText.implicitHeight + 16
                    Rectangle {
                        visible: calledRow.index > 0
                        anchors.top: parent.top
                        width: parent.width
                        height: 1
                        color: root.controller.calledInk
                    }
                    Label {
                        id: calledText
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: calledRow.modelData
                        color: root.controller.calledInk
                        font.pixelSize: root.controller.calledFontSize
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    // One line of the popup: its pieces, the queue name highlighted.
    component PopupLine: Row {
        id: line
        required property var pieces
        visible: line.pieces.length > 0
        Repeater {
            model: line.pieces
            delegate: Text {
                required property var modelData
                text: modelData.text
                color: modelData.highlight ? root.controller.popupNumberColor : root.controller.popupTextColor
                font.pixelSize: root.controller.popupTextFontSize
                font.bold: modelData.highlight
            }
        }
    }

    component PopupNumber: Text {
        objectName: "tvPopupNumber"
        text: root.controller.popupNumber
        color: root.controller.popupNumberColor
        font.pixelSize: root.controller.popupNumberFontSize
        font.bold: true
    }

    component PopupColumn: Column {
        spacing: 16
        PopupLine { anchors.horizontalCenter: parent.horizontalCenter; pieces: root.controller.popupFirstLine }
        PopupNumber { anchors.horizontalCenter: parent.horizontalCenter }
        PopupLine { anchors.horizontalCenter: parent.horizontalCenter; pieces: root.controller.popupSecondLine }
    }

    component CallPopup: Item {
        id: popup
        readonly property int layout: root.controller.popupLayout
        readonly property real shown: root.controller.popupContentShown ? 1 : 0

        // The two centred layouts: a box on a dimmed body; only its content blinks.
        Rectangle {
            anchors.fill: parent
            visible: popup.layout === 0 || popup.layout === 1
            color: Theme.scrimStrong

            Rectangle {
                x: box.x
                y: box.y + 8
                width: box.width
                height: box.height
                radius: 20
                color: root.controller.popupShadow
            }
            Rectangle {
                id: box
                objectName: "tvPopupBox"
                anchors.centerIn: parent
                radius: 20
                color: root.controller.popupBackground
                readonly property Item arrangement: popup.layout === 0 ? centredColumn : centredRow
                width: Math.max(root.controller.popupMinWidth,
                                Math.min(root.controller.popupMaxWidth,
                                         box.arrangement.implicitWidth + 2 * root.controller.popupInsetH))
                height: Math.max(root.controller.popupMinHeight,
                                 Math.min(root.controller.popupMaxHeight,
                                          box.arrangement.implicitHeight + 2 * root.controller.popupInsetV))

                PopupColumn {
                    id: centredColumn
                    anchors.centerIn: parent
                    visible: popup.layout === 0
                    opacity: popup.shown
                }
                Row {
                    id: centredRow
                    anchors.centerIn: parent
                    visible: popup.layout === 1
                    opacity: popup.shown
                    spacing: 12
                    // Scaled down as a whole to fit the box.
                    scale: Math.min(1, (box.width - 2 * root.controller.popupInsetH) / Math.max(1, implicitWidth))
                    PopupLine { anchors.verticalCenter: parent.verticalCenter; pieces: root.controller.popupFirstLine }
                    PopupNumber { anchors.verticalCenter: parent.verticalCenter }
                    PopupLine { anchors.verticalCenter: parent.verticalCenter; pieces: root.controller.popupSecondLine }
                }
            }
        }

        // The banner across the top; the whole band blinks.
        Rectangle {
            objectName: "tvPopupBanner"
            visible: popup.layout === 2
            opacity: popup.shown
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: bannerRow.implicitHeight + 32
            color: root.controller.popupBackground
            Row {
                id: bannerRow
                anchors.centerIn: parent
                PopupLine { anchors.verticalCenter: parent.verticalCenter; pieces: root.controller.popupFirstLine }
                PopupNumber { anchors.verticalCenter: parent.verticalCenter }
                PopupLine { anchors.verticalCenter: parent.verticalCenter; pieces: root.controller.popupSecondLine }
            }
        }

        // The full-screen layer; the whole layer blinks.
        Rectangle {
            objectName: "tvPopupFullScreen"
            anchors.fill: parent
            visible: popup.layout === 3
            opacity: popup.shown
            color: root.controller.popupBackground
            PopupColumn { anchors.centerIn: parent }
        }
    }
}
