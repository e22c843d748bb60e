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
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: "#E0E0E0" }

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Repeater {
                model: root.controller.tabs
                delegate: Item {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === root.controller.selectedTab
                    objectName: "homeTab" + index
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Column {
                        anchors.centerIn: parent
                        spacing: 2

                        KdsIcon {
                            id: icon
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tab.modelData.icon
                            size: 26
                            color: tab.selected ? Theme.primary : "#757575"

                            Rectangle {
                                objectName: "homeBadge"
                                visible: tab.index === 0 && root.controller.badgeVisible
                                anchors.left: parent.right
                                anchors.leftMargin: -8
                                anchors.top: parent.top
                                anchors.topMargin: -4
                                height: 18
                                width: Math.max(18, badgeLabel.implicitWidth + 10)
                                radius: 9
                                color: Theme.error
                                Label {
                                    id: badgeLabel
                                    objectName: "homeBadgeText"
                                    anchors.centerIn: parent
                                    text: root.controller.badgeText
                                    color: "white"
                                    font.pixelSize: 11
                                    font.bold: true
                                }
                            }
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tab.modelData.label
                            font.pixelSize: 13
                            color: tab.selected ? Theme.primary : "#757575"
                        }
                    }
                    TapHandler { onTapped: root.controller.selectTab(tab.index) }
                }
            }
        }
    }
}
