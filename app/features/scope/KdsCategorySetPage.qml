pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Which categories this display shows: quick actions and one switch per category; save stores the choice.
Page {
    id: root
    required property RoutePage route
    required property KdsScopeSwitchController controller

    // BG_BLACK: the kitchen's dark palette, as on the boards.
    readonly property KdsPalette colours: KdsPalette { dark: root.controller.dark }

    background: Rectangle { color: root.colours.page }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "saveButton"
            contentItem: Label {
                text: root.controller.saveText
                color: Theme.onPrimary
                opacity: root.controller.saving ? 0 : 1
                font.pixelSize: 16
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {}
            KdsBusyCover { busy: root.controller.saving }
            onClicked: root.controller.save()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: root.controller.quickActionsText
                color: root.colours.body
                font.pixelSize: 15
            }
            KdsButton {
                objectName: "selectAllButton"
                style: "text"
                text: root.controller.showAllText
                onClicked: root.controller.setAll(true)
            }
            KdsButton {
                objectName: "deselectAllButton"
                style: "muted"
                text: root.controller.hideAllText
                onClicked: root.controller.setAll(false)
            }
            Item { Layout.fillWidth: true }
        }

        ListView {
            id: list
            objectName: "categoryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: root.controller.rows
            delegate: Rectangle {
                id: entry
                required property int index
                required property string title
                required property bool shown
                width: ListView.view.width
                implicitHeight: 60
                radius: 8
                color: root.colours.card
                border.color: Theme.divider

                TapHandler { onTapped: root.controller.toggle(entry.index) }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 12
                    Rectangle {
                        implicitWidth: 36
                        implicitHeight: 36
                        radius: 18
                        color: entry.shown ? Theme.primaryContainer : Theme.chipBackground
                        KdsIcon {
                            anchors.centerIn: parent
                            size: 20
                            name: entry.shown ? "visibility" : "visibility_off"
                            color: entry.shown ? Theme.primary : Theme.grey
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.title
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        color: entry.shown ? root.colours.strong : root.colours.muted
                    }
                    Switch {
                        id: shownSwitch
                        objectName: "categorySwitch"
                        checked: entry.shown
                        onToggled: root.controller.toggle(entry.index)
                        Binding {
                            target: shownSwitch
                            property: "palette.dark"
                            value: root.colours.switchOnDark
                            when: root.colours.dark
                        }
                    }
                }
            }
        }
    }
}
