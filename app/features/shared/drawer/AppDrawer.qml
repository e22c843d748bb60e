pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The side drawer that the boards open. The board gives it its controller (createAppDrawer)
// and opens it with controller.openDrawer().
Drawer {
    id: drawer
    required property AppDrawerController controller
    // The content is made when the drawer first opens, then kept: a closed drawer holds its items all the
    // same, and a display that nobody opens all day need not carry them.
    property bool made: false

    width: Math.min(340, (parent ? parent.width : 340) * 0.85)
    height: parent ? parent.height : 0
    edge: Qt.LeftEdge
    background: Rectangle { color: Theme.surface }

    onAboutToShow: drawer.made = true
    onOpened: drawer.controller.open = true
    onClosed: drawer.controller.open = false
    Connections {
        target: drawer.controller
        function onOpenChanged() {
            if (drawer.controller.open)
                drawer.open()
            else
                drawer.close()
        }
    }

    component Entry: ItemDelegate {
        id: entry
        property string iconName
        property color tint: Theme.textStrong
        Layout.fillWidth: true
        implicitHeight: 48
        leftPadding: 20
        contentItem: RowLayout {
            spacing: 20
            KdsIcon { name: entry.iconName; size: 22; color: entry.tint }
            Text {
                Layout.fillWidth: true
                text: entry.text
                color: entry.tint
                font.pixelSize: 15
                elide: Text.ElideRight
            }
        }
    }

    // A repeater of one rather than a loader: a loader cannot make this file's bound components.
    Repeater {
        model: drawer.made ? 1 : 0
        delegate: ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "drawerHead"
                Layout.fillWidth: true
                implicitHeight: head.implicitHeight + 40
                color: Theme.primary
                Behavior on color { ColorAnimation { duration: Theme.animationMs; easing.type: Easing.Linear } }

                ColumnLayout {
                    id: head
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    spacing: 4

                    Rectangle {
                        width: 56
                        height: 56
                        radius: 28
                        color: Theme.onPrimary
                        Text {
                            objectName: "drawerAvatar"
                            anchors.centerIn: parent
                            text: drawer.controller.avatarText
                            color: Theme.primary
                            font.pixelSize: 24
                            font.bold: true
                        }
                    }
                    Text {
                        objectName: "drawerStaffName"
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        text: drawer.controller.staffName
                        color: Theme.onPrimary
                        font.pixelSize: 18
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Repeater {
                        model: [drawer.controller.staffCodeLine, drawer.controller.uniqueIdLine,
                                drawer.controller.localIpLine, drawer.controller.serverLine]
                        delegate: Text {
                            required property string modelData
                            Layout.fillWidth: true
                            text: modelData
                            color: Theme.onPrimary
                            opacity: 0.9
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            ListView {
                objectName: "drawerEntries"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: drawer.controller.entries
                delegate: Entry {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    text: modelData.label
                    iconName: modelData.icon
                    onClicked: drawer.controller.activate(index)
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

            Entry {
                objectName: "drawerLogout"
                text: drawer.controller.logoutText
                iconName: "logout"
                onClicked: drawer.controller.logout()
            }
            Entry {
                objectName: "drawerDesktop"
                text: drawer.controller.backToDesktopText
                iconName: "desktop_windows"
                onClicked: drawer.controller.backToDesktop()
            }
            Entry {
                objectName: "drawerExit"
                Layout.bottomMargin: 8
                text: drawer.controller.exitAppText
                iconName: "power_settings_new"
                tint: Theme.red
                onClicked: drawer.controller.exitApp()
            }
        }
    }
}
