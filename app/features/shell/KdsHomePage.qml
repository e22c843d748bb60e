pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The home screen: the board of the configured mode with the bottom navigation bar.
Page {
    id: root
    required property RoutePage route
    required property KdsHomeController controller

    background: Rectangle { color: Theme.pageBackground }
    // After the first frame. (The Qt object's callLater is typed as a plain value in this Qt's type information.)
    // qmllint disable type
    Component.onCompleted: Qt.callLater(root.controller.start)
    // qmllint enable type

    StackLayout {
        anchors.fill: parent
        currentIndex: root.controller.selectedTab

        EmbeddedPage {
            objectName: "homeBody"
            page: root.controller.body
        }
        Repeater {
            model: 3
            delegate: Item {
                id: plainPage
                required property int index
                Label {
                    anchors.centerIn: parent
                    text: root.controller.pageTitles[plainPage.index + 1]
                    font.pixelSize: 24
                }
            }
        }
    }

    footer: Rectangle {
        objectName: "homeNavigation"
        visible: root.controller.showNavigation
        implicitHeight: visible ? 64 : 0
        color: Theme.surface
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: Theme.divider }

        KdsTabBar {
            anchors.fill: parent
            namePrefix: "home"
            model: root.controller.tabs
            currentIndex: root.controller.selectedTab
            badgeIndex: 0
            badgeVisible: root.controller.badgeVisible
            badgeText: root.controller.badgeText
            onActivated: index => root.controller.selectTab(index)
        }
    }
}
