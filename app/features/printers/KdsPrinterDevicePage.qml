pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The printer management page: the add card, the print configuration card, then the local and the server
// printers as cards with their status chips and buttons. Everything shown comes from the controller.
Page {
    id: root
    required property RoutePage route
    required property PrinterDeviceController controller

    readonly property color cardColour: root.controller.dark ? Theme.cardBackgroundDark : Theme.surface
    readonly property color textColour: root.controller.dark ? Theme.white : Theme.textStrong

    background: Rectangle { color: root.controller.dark ? Theme.black : Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "printJobsButton"
            background: Item {}
            contentItem: Row {
                spacing: 4
                KdsIcon { name: "history"; size: 20; color: Theme.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                Label { text: root.controller.printJobsText; color: Theme.onPrimary; font.pixelSize: 15; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: root.controller.openPrintJobs()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.controller.loading
        running: visible
    }

    Flickable {
        objectName: "printerDeviceScroll"
        anchors.fill: parent
        visible: !root.controller.loading
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 1000)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 12

            // The add card.
            Rectangle {
                objectName: "addPrinterCard"
                Layout.fillWidth: true
                implicitHeight: 72
                radius: 8
                color: root.cardColour
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    KdsIcon { name: "add_circle"; size: 32; color: Theme.primary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: root.controller.addPrinterText; color: Theme.primary; font.bold: true; font.pixelSize: 16 }
                        Label { Layout.fillWidth: true; text: root.controller.addHintText; color: Theme.grey; font.pixelSize: 12; elide: Text.ElideRight }
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: root.controller.addPrinter() }
            }

            // The print configuration card.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: configColumn.implicitHeight + 24
                radius: 8
                color: root.cardColour
                ColumnLayout {
                    id: configColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 4
                    RowLayout {
                        spacing: 8
                        KdsIcon { name: "print"; size: 20; color: root.textColour }
                        Label { text: root.controller.printConfigText; font.bold: true; font.pixelSize: 16; color: root.textColour }
                    }
                    SwitchRow {
                        objectName: "dyCpdSwitch"
                        title: root.controller.receiptTitle
                        subtitle: root.controller.receiptDesc
                        on: root.controller.dyCpd
                        onToggled: value => root.controller.setDyCpd(value)
                    }
                    SwitchRow {
                        objectName: "dyCpdLSwitch"
                        title: root.controller.labelTitle
                        subtitle: root.controller.labelDesc
                        on: root.controller.dyCpdL
                        onToggled: value => root.controller.setDyCpdL(value)
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                    Item {
                        objectName: "templateSettingsRow"
                        Layout.fillWidth: true
                        implicitHeight: 56
                        RowLayout {
                            anchors.fill: parent
                            spacing: 12
                            KdsIcon { name: "description"; color: Theme.teal }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { text: root.controller.templateTitle; color: root.textColour; font.pixelSize: 15 }
                                Label { Layout.fillWidth: true; text: root.controller.templateDesc; color: Theme.grey; font.pixelSize: 12; elide: Text.ElideRight }
                            }
                            KdsIcon { name: "chevron_right"; color: Theme.grey }
                        }
                        MouseArea { anchors.fill: parent; onClicked: root.controller.openTemplates() }
                    }
                }
            }

            // No printer at all.
            Rectangle {
                objectName: "printerEmptyHint"
                visible: root.controller.showEmptyHint
                Layout.fillWidth: true
                implicitHeight: 140
                radius: 8
                color: root.cardColour
                ColumnLayout {
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 8
                    KdsIcon { Layout.alignment: Qt.AlignHCenter; name: "print_disabled"; size: 48; color: Theme.grey }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: root.controller.emptyText
                        color: Theme.grey
                    }
                }
            }

            Label {
                objectName: "localSection"
                visible: !root.controller.showEmptyHint
                text: root.controller.localHeader
                font.bold: true
                font.pixelSize: 16
                color: root.textColour
            }
            Label {
                visible: !root.controller.showEmptyHint && root.controller.localPrinters.length === 0
                text: root.controller.localEmptyText
                color: Theme.grey
                font.pixelSize: 13
            }
            Repeater {
                model: root.controller.localPrinters
                delegate: PrinterCard {
                    required property var modelData
                    required property int index
                    objectName: "localPrinter" + index
                    card: modelData
                    local: true
                    cardIndex: index
                }
            }
            Item { implicitHeight: 12; visible: !root.controller.showEmptyHint }
            Label {
                objectName: "serverSection"
                visible: !root.controller.showEmptyHint
                text: root.controller.serverHeader
                font.bold: true
                font.pixelSize: 16
                color: root.textColour
            }
            Label {
                visible: !root.controller.showEmptyHint && root.controller.serverPrinters.length === 0
                text: root.controller.serverEmptyText
                color: Theme.grey
                font.pixelSize: 13
            }
            Repeater {
                model: root.controller.serverPrinters
                delegate: PrinterCard {
                    required property var modelData
                    required property int index
                    objectName: "serverPrinter" + index
                    card: modelData
                    local: false
                    cardIndex: index
                }
            }
        }
    }

    component SwitchRow: RowLayout {
        id: switchRow
        property string title
        property string subtitle
        property bool on
        signal toggled(bool value)
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { text: switchRow.title; color: root.textColour; font.pixelSize: 15 }
            Label { Layout.fillWidth: true; text: switchRow.subtitle; color: Theme.grey; font.pixelSize: 12; elide: Text.ElideRight }
        }
        Switch {
            checked: switchRow.on
            onToggled: switchRow.toggled(checked)
        }
    }

    component StatusBadge: Rectangle {
        id: badge
        property var chip
        implicitWidth: badgeRow.implicitWidth + 12
        implicitHeight: 22
        radius: 4
        color: Theme.tint(badge.chip.colour)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            KdsIcon {
                visible: (badge.chip.icon ?? "") !== ""
                name: badge.chip.icon ?? ""
                size: 12
                color: badge.chip.colour
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: badge.chip.text
                color: badge.chip.colour
                opacity: root.controller.dark ? 0.9 : 1
                font.pixelSize: 11
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component CardButton: ToolButton {
        id: cardButton
        property string iconName
        property color tint: Theme.primary
        property string label
        property bool busy: false
        background: Item {}
        KdsBusyCover { busy: cardButton.busy }
        contentItem: Row {
            spacing: 4
            opacity: cardButton.busy ? 0 : cardButton.enabled ? 1 : 0.4
            KdsIcon { name: cardButton.iconName; size: 18; color: cardButton.tint; anchors.verticalCenter: parent.verticalCenter }
            Label { text: cardButton.label; color: cardButton.tint; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    component PrinterCard: Rectangle {
        id: printerCard
        property var card
        property bool local
        property int cardIndex
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 24
        radius: 8
        color: root.cardColour
        opacity: printerCard.card.opacity

        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: 8
                    color: Theme.tintLight(printerCard.card.linkColour)
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 4
                        KdsIcon { anchors.horizontalCenter: parent.horizontalCenter; name: printerCard.card.linkIcon; color: printerCard.card.linkColour }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: printerCard.card.linkLabel
                            color: printerCard.card.linkColour
                            font.pixelSize: 10
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        // Its own width while the row has room, elided only when the badges need it.
                        Label {
                            objectName: "printerName"
                            Layout.fillWidth: true
                            Layout.maximumWidth: implicitWidth
                            text: printerCard.card.name
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 15
                            color: printerCard.card.textColour
                        }
                        StatusBadge { chip: ({ text: printerCard.card.badgeText, colour: printerCard.card.badgeColour, icon: "" }) }
                        StatusBadge {
                            visible: printerCard.card.disabledText !== ""
                            chip: ({ text: printerCard.card.disabledText, colour: Theme.grey, icon: "" })
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Label {
                        objectName: "printerAddress"
                        Layout.fillWidth: true
                        text: printerCard.card.addressLine
                        elide: Text.ElideRight
                        color: printerCard.card.subtleColour
                        font.pixelSize: 12
                    }
                    Row {
                        spacing: 6
                        StatusBadge { objectName: "printerStatus"; chip: printerCard.card.status }
                        StatusBadge {
                            objectName: "printerSelfCheck"
                            visible: printerCard.card.selfCheck !== undefined
                            chip: printerCard.card.selfCheck ?? ({ text: "", colour: Theme.grey, icon: "" })
                        }
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                visible: printerCard.card.purposes.length > 0
                spacing: 6
                Repeater {
                    model: printerCard.card.purposes
                    delegate: StatusBadge {
                        required property var modelData
                        chip: ({ text: modelData.text, colour: modelData.colour, icon: "" })
                    }
                }
            }
            Row {
                visible: printerCard.card.createdText !== ""
                spacing: 4
                KdsIcon { name: "schedule"; size: 14; color: Theme.grey; anchors.verticalCenter: parent.verticalCenter }
                Label { text: printerCard.card.createdText; color: Theme.grey; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
            Flow {
                Layout.fillWidth: true
                layoutDirection: Qt.RightToLeft
                spacing: 4
                CardButton {
                    visible: printerCard.local
                    objectName: "deleteButton"
                    iconName: "delete"
                    tint: Theme.red
                    label: root.controller.deleteText
                    onClicked: root.controller.deletePrinter(printerCard.cardIndex)
                }
                CardButton {
                    visible: printerCard.local && printerCard.card.showConsole === true
                    objectName: "consoleButton"
                    iconName: "terminal"
                    label: root.controller.consoleText
                    onClicked: root.controller.openConsole(printerCard.cardIndex)
                }
                CardButton {
                    visible: printerCard.local
                    objectName: "editButton"
                    iconName: "edit"
                    label: root.controller.editText
                    onClicked: root.controller.editPrinter(printerCard.cardIndex)
                }
                CardButton {
                    objectName: "testPrintButton"
                    iconName: "print"
                    label: root.controller.testPrintText
                    enabled: printerCard.card.testEnabled
                    busy: printerCard.card.testing
                    onClicked: printerCard.local ? root.controller.testPrintLocal(printerCard.cardIndex)
                                                 : root.controller.testPrintServer(printerCard.cardIndex)
                }
                CardButton {
                    visible: printerCard.local
                    objectName: "toggleButton"
                    iconName: printerCard.card.toggleIcon ?? ""
                    tint: printerCard.card.toggleColour ?? Theme.grey
                    label: printerCard.card.toggleText ?? ""
                    onClicked: root.controller.toggleEnabled(printerCard.cardIndex)
                }
            }
        }
    }
}
