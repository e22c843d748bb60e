pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The full settings screen: the group list on the left, the selected group's cards on the right, a save
// action in the title bar for the typed fields.
Page {
    id: root
    required property RoutePage route
    required property KdsSettingsController controller

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "settingsSave"
            contentItem: Label {
                opacity: root.controller.saveAction.busy ? 0 : 1
                text: root.controller.saveText
                color: Theme.onPrimary
                font.pixelSize: 16
            }
            background: Item {}
            KdsBusyCover { busy: root.controller.saveAction.busy }
            onClicked: root.controller.save()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The group list is as wide as its longest title needs (at least 140, at most a quarter of the page);
        // past that a title takes a second line.
        FontMetrics { id: navFont; font.pixelSize: 13; font.bold: true }
        ListView {
            id: nav
            objectName: "settingsGroups"
            readonly property real widest: {
                let widest = 0
                for (const group of root.controller.groups)
                    widest = Math.max(widest, navFont.boundingRect(group.title).width)
                return widest
            }
            Layout.preferredWidth: Math.min(Math.max(140, Math.ceil(nav.widest) + 12 + 18 + 8 + 12),
                                            Math.max(140, root.width / 4))
            Layout.fillHeight: true
            clip: true
            model: root.controller.groups
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                objectName: "settingsGroup" + entry.index
                width: ListView.view.width
                height: 48
                color: entry.modelData.selected ? Theme.chipBackground : Theme.pageBackground
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 8
                    spacing: 8
                    KdsIcon {
                        name: entry.modelData.icon
                        size: 18
                        color: entry.modelData.selected ? Theme.primary : Theme.grey
                    }
                    Label {
                        objectName: "settingsGroupTitle"
                        Layout.fillWidth: true
                        text: entry.modelData.title
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: entry.modelData.selected
                        color: entry.modelData.selected ? Theme.primary : Theme.textStrong
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.selectGroup(entry.index)
                }
            }
        }

        Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: Theme.divider }

        Flickable {
            objectName: "settingsScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: cards.implicitHeight + 32
            clip: true

            ColumnLayout {
                id: cards
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16

                Repeater {
                    model: root.controller.sections
                    delegate: FormView {
                        required property FormModel modelData
                        form: modelData
                        customRows: ({ "themeColor": themeRow, "voice": voiceRow })
                    }
                }
            }
        }
    }

    Component {
        id: themeRow
        FormControlRow {
            Layout.fillWidth: true
            label: root.controller.themeColorLabel
            ThemeColorPicker { controller: root.controller.themePicker }
        }
    }
    Component {
        id: voiceRow
        KdsVoicePanel { Layout.fillWidth: true; controller: root.controller.voicePanel }
    }
}
