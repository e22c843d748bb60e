pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Which tables this display serves: one card with a switch per table; save stores the choice.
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
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            KdsButton {
                objectName: "showAllButton"
                style: "text"
                text: root.controller.showAllText
                onClicked: root.controller.setAll(true)
            }
            KdsButton {
                objectName: "hideAllButton"
                style: "muted"
                text: root.controller.hideAllText
                onClicked: root.controller.setAll(false)
            }
            Item { Layout.fillWidth: true }
            KdsButton {
                objectName: "saveButton"
                text: root.controller.saveText
                busy: root.controller.saving
                onClicked: root.controller.save()
            }
        }

        Label {
            objectName: "emptyText"
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.controller.emptyText
            color: root.colours.muted
            font.pixelSize: 16
        }

        ListView {
            id: list
            objectName: "tableList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: root.controller.rows
            delegate: Rectangle {
                id: card
                required property int index
                required property string title
                required property string subtitle
                required property bool shown
                width: ListView.view.width
                implicitHeight: 68
                radius: 8
                color: root.colours.card
                border.color: Theme.divider

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            Layout.fillWidth: true
                            text: card.title
                            elide: Text.ElideRight
                            font.pixelSize: 16
                            color: root.colours.strong
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: root.colours.muted
                        }
                    }
                    Switch {
                        id: shownSwitch
                        objectName: "tableSwitch"
                        checked: card.shown
                        onToggled: root.controller.toggle(card.index)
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
