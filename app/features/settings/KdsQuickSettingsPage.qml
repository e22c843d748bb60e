pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The quick settings: cards of number chips, switches and a radio list; every tap is stored at once.
Page {
    id: root
    required property RoutePage route
    required property KdsQuickSettingsController controller

    // BG_BLACK: the kitchen's dark palette, as on the boards.
    readonly property KdsPalette colours: KdsPalette { dark: root.controller.dark }

    background: Rectangle { color: root.colours.page }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 880)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 16

            Repeater {
                model: root.controller.cards
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: cardColumn.implicitHeight + 32
                    radius: 8
                    color: root.colours.card
                    border.color: Theme.divider

                    ColumnLayout {
                        id: cardColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        Label {
                            text: card.modelData.title
                            font.pixelSize: 16
                            font.bold: true
                            color: root.colours.strong
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

                        Repeater {
                            model: card.modelData.rows
                            delegate: ColumnLayout {
                                id: entry
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 6

                                RowLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        Layout.fillWidth: true
                                        text: entry.modelData.label
                                        font.pixelSize: 15
                                        color: root.colours.body
                                    }
                                    Switch {
                                        id: settingSwitch
                                        objectName: "quickSwitch_" + entry.modelData.key
                                        visible: entry.modelData.type === "switch"
                                        checked: entry.modelData.checked
                                        onToggled: root.controller.choose(entry.modelData.key, checked)
                                        Binding {
                                            target: settingSwitch
                                            property: "palette.dark"
                                            value: root.colours.switchOnDark
                                            when: root.colours.dark
                                        }
                                    }
                                }
                                Label {
                                    visible: entry.modelData.description !== ""
                                    Layout.fillWidth: true
                                    text: entry.modelData.description
                                    font.pixelSize: 12
                                    color: root.colours.muted
                                    wrapMode: Text.WordWrap
                                }
                                Row {
                                    visible: entry.modelData.type === "chips"
                                    spacing: 8
                                    Repeater {
                                        model: entry.modelData.type === "chips" ? entry.modelData.options : []
                                        delegate: KdsChip {
                                            id: chip
                                            required property var modelData
                                            objectName: "quickChip_" + entry.modelData.key + "_" + chip.modelData.value
                                            label: chip.modelData.text
                                            selected: chip.modelData.selected
                                            selectedFill: Theme.primary
                                            onTapped: root.controller.choose(entry.modelData.key, chip.modelData.value)
                                        }
                                    }
                                }
                                Repeater {
                                    model: entry.modelData.type === "radio" ? entry.modelData.options : []
                                    delegate: RadioButton {
                                        id: radio
                                        required property var modelData
                                        objectName: "quickRadio_" + radio.modelData.value
                                        text: radio.modelData.text
                                        checked: radio.modelData.selected
                                        onClicked: root.controller.choosePriority(radio.modelData.value)
                                        contentItem: Text {
                                            leftPadding: radio.indicator.width + radio.spacing
                                            verticalAlignment: Text.AlignVCenter
                                            text: radio.text
                                            font.pixelSize: 15
                                            color: root.colours.body
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
