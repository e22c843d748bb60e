pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Per dish: whether this display shows it and its timeout in minutes, under the cashier's category tabs.
Page {
    id: root
    required property RoutePage route
    required property KdsSkuItemSetController controller

    // BG_BLACK: the kitchen's dark palette, as on the boards.
    readonly property KdsPalette colours: KdsPalette { dark: root.controller.dark }
    // The minutes column: its heading and each dish's field with its keypad button.
    readonly property int minutesWidth: 150

    background: Rectangle { color: root.colours.page }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        ListView {
            objectName: "categoryTabs"
            Layout.fillWidth: true
            implicitHeight: 48
            orientation: ListView.Horizontal
            clip: true
            spacing: 8
            model: root.controller.tabs
            delegate: KdsChip {
                id: pill
                required property int index
                required property var modelData
                y: (48 - height) / 2
                label: pill.modelData.name
                selected: pill.modelData.selected
                selectedFill: Theme.primary
                onTapped: root.controller.selectTab(pill.index)
            }
        }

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
            KdsButton {
                objectName: "batchTimeButton"
                style: "text"
                text: root.controller.batchTimeText
                onClicked: root.controller.batchTimeout()
            }
            Item { Layout.fillWidth: true }
            KdsButton {
                objectName: "saveButton"
                busy: root.controller.saving
                text: root.controller.saveText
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

        RowLayout {
            visible: list.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.controller.nameHeader
                color: root.colours.muted
                font.pixelSize: 14
            }
            Label {
                Layout.preferredWidth: root.minutesWidth
                text: root.controller.timeoutHeader
                color: root.colours.muted
                font.pixelSize: 14
            }
            Label {
                Layout.preferredWidth: 64
                text: root.controller.visibleHeader
                color: root.colours.muted
                font.pixelSize: 14
            }
        }

        ListView {
            id: list
            objectName: "dishList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            model: root.controller.rows
            delegate: Rectangle {
                id: dish
                required property int index
                required property string name
                required property int minutes
                required property bool shown
                width: ListView.view.width
                implicitHeight: 56
                radius: 6
                color: root.colours.card
                border.color: Theme.divider

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        text: dish.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 16
                        color: dish.shown ? root.colours.strong : root.colours.muted
                    }
                    // With the on-screen keypad: a kitchen's touch screen has no keyboard. Every usable value
                    // is taken as it is typed; leaving the field (or its keypad) with none puts back the last
                    // one taken, and a change from outside (the batch) shows at once.
                    KdsKeyboardField {
                        id: field
                        objectName: "minutesField"
                        Layout.preferredWidth: root.minutesWidth
                        Layout.alignment: Qt.AlignVCenter
                        text: String(dish.minutes)
                        placement: "auto"
                        onEdited: typed => root.controller.typeMinutes(dish.index, typed)
                        onEditingChanged: if (!field.editing) field.revert()
                        onKeypadOpenChanged: if (!field.keypadOpen) field.revert()
                    }
                    Switch {
                        id: shownSwitch
                        objectName: "dishSwitch"
                        Layout.preferredWidth: 64
                        checked: dish.shown
                        onToggled: root.controller.toggle(dish.index)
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
