pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtMultimedia
import Kds

// The digital menu board: the chosen menu full screen on black, the three buttons, the menu chooser.
Page {
    id: root
    required property RoutePage route
    required property KdmScreenMenusController controller

    background: Rectangle { color: GuestPalette.black }

    component RoundButton: ToolButton {
        id: round
        property string iconName
        implicitWidth: 48
        implicitHeight: 48
        contentItem: KdsIcon { name: round.iconName; size: 24; color: Theme.white }
        background: Rectangle { radius: 24; color: Theme.white; opacity: round.down ? 0.25 : 0.1 }
    }

    component NoPicture: KdsIcon {
        anchors.centerIn: parent
        size: 64
        color: Theme.grey
    }

    // One view at a time, each made anew when its key changes (another menu, another video); Repeaters
    // rather than a Loader because a Loader gives its item a context of its own, which bound components
    // refuse.
    readonly property string emptyKey: root.controller.viewKind === "empty" ? root.controller.viewKey : ""
    readonly property string imageKey: root.controller.viewKind === "image" ? root.controller.viewKey : ""
    readonly property string carouselKey: root.controller.viewKind === "carousel" ? root.controller.viewKey : ""
    readonly property KdmVideoPlayback shownVideo: root.controller.viewKind === "video" ? root.controller.video : null

    Repeater {
        model: root.emptyKey !== "" ? [root.emptyKey] : []
        Item {
            id: empty
            width: root.width
            height: root.height
            readonly property bool wide: root.width >= 1280
            MouseArea { anchors.fill: parent; onClicked: root.controller.tapPage() }
            Column {
                objectName: "kdmEmpty"
                anchors.centerIn: parent
                spacing: 12
                KdsIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "photo_album"
                    size: empty.wide ? 80 : 56
                    color: Theme.grey
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "暂无数字菜单数据"
                    color: Theme.grey
                    font.pixelSize: empty.wide ? 28 : 20
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "请到后台配置 pos_digital_menu"
                    color: Theme.grey
                    font.pixelSize: (empty.wide ? 28 : 20) * 0.7
                }
            }
        }
    }

    Repeater {
        model: root.imageKey !== "" ? [root.imageKey] : []
        Item {
            width: root.width
            height: root.height
            Image {
                id: picture
                objectName: "kdmImage"
                anchors.fill: parent
                source: root.controller.imageUrl
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            NoPicture {
                visible: picture.status === Image.Null || picture.status === Image.Error
                name: "image_not_supported"
            }
            MouseArea { anchors.fill: parent; onClicked: root.controller.tapMedia() }
        }
    }

    Repeater {
        model: root.carouselKey !== "" ? [root.carouselKey] : []
        Item {
            width: root.width
            height: root.height
            NoPicture {
                visible: root.controller.carouselUrls.length === 0
                name: "image_not_supported"
            }
            PathView {
                id: carousel
                objectName: "kdmCarousel"
                anchors.fill: parent
                visible: count > 0
                model: root.controller.carouselUrls
                pathItemCount: count
                preferredHighlightBegin: 0.5
                preferredHighlightEnd: 0.5
                highlightRangeMode: PathView.StrictlyEnforceRange
                snapMode: PathView.SnapOneItem
                highlightMoveDuration: 800
                path: Path {
                    startX: carousel.width / 2 - carousel.count * carousel.width / 2
                    startY: carousel.height / 2
                    PathLine {
                        x: carousel.width / 2 + carousel.count * carousel.width / 2
                        y: carousel.height / 2
                    }
                }
                delegate: Item {
                    id: slide
                    required property url modelData
                    width: carousel.width
                    height: carousel.height
                    Image {
                        id: slidePicture
                        anchors.fill: parent
                        source: slide.modelData
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    NoPicture {
                        visible: slidePicture.status === Image.Null || slidePicture.status === Image.Error
                        name: "broken_image"
                    }
                }
                Connections {
                    target: root.controller
                    function onAdvanceCarousel() { carousel.incrementCurrentIndex() }
                }
            }
            MouseArea { anchors.fill: parent; onClicked: root.controller.tapMedia() }
        }
    }

    Repeater {
        model: root.shownVideo ? [root.shownVideo] : []
        Item {
            id: videoItem
            width: root.width
            height: root.height
            readonly property KdmVideoPlayback playback: root.shownVideo
            VideoOutput {
                id: videoOut
                objectName: "kdmVideo"
                anchors.fill: parent
                visible: videoItem.playback !== null && videoItem.playback.started
                fillMode: VideoOutput.PreserveAspectFit
                Component.onCompleted: if (videoItem.playback) videoItem.playback.output = videoOut
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: videoItem.playback !== null && !videoItem.playback.started && !videoItem.playback.failed
                visible: running
            }
            NoPicture {
                visible: videoItem.playback === null || videoItem.playback.failed
                name: "videocam_off"
            }
            MouseArea { anchors.fill: parent; onClicked: root.controller.tapVideo() }
        }
    }

    // The three buttons at the bottom right.
    Rectangle {
        objectName: "kdmButtons"
        visible: root.controller.buttonsShown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: buttons.implicitWidth + 16
        height: buttons.implicitHeight + 16
        radius: height / 2
        color: GuestPalette.buttonGround

        RowLayout {
            id: buttons
            anchors.centerIn: parent
            spacing: 8
            RoundButton { objectName: "kdmMenuButton"; iconName: "menu"; onClicked: root.controller.openDrawer() }
            RoundButton { objectName: "kdmSwitchButton"; iconName: "playlist_play"; onClicked: root.controller.openChooser() }
            RoundButton { objectName: "kdmLeaveButton"; iconName: "exit_to_app"; onClicked: root.controller.leave() }
        }
    }

    // The menu chooser over the dimmed board.
    Rectangle {
        objectName: "kdmChooser"
        anchors.fill: parent
        visible: root.controller.panelShown
        color: Theme.scrimStrong
        MouseArea { anchors.fill: parent; onClicked: root.controller.closeChooser() }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(600, parent.width - 32)
            height: Math.min(520, chooserColumn.implicitHeight)
            radius: 16
            color: GuestPalette.chooser
            // Taps inside the box do nothing unless they hit an entry or the footer.
            MouseArea { anchors.fill: parent }

            ColumnLayout {
                id: chooserColumn
                anchors.fill: parent
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    text: "选择数字菜单"
                    color: Theme.white
                    font.pixelSize: 18
                    font.bold: true
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider; opacity: 0.3 }
                ListView {
                    id: menuList
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: contentHeight
                    clip: true
                    model: root.controller.menus
                    delegate: ItemDelegate {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "kdmMenu_" + index
                        width: ListView.view.width
                        implicitHeight: 72
                        onClicked: root.controller.chooseMenu(index)
                        background: Rectangle {
                            color: entry.modelData.chosen ? GuestPalette.chosenTint : GuestPalette.chooserEntry
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Rectangle {
                                implicitWidth: 48
                                implicitHeight: 48
                                radius: 8
                                color: entry.modelData.chosen ? Theme.orange : GuestPalette.chooser
                                KdsIcon {
                                    anchors.centerIn: parent
                                    name: entry.modelData.icon
                                    size: 26
                                    color: Theme.white
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: entry.modelData.name
                                    color: entry.modelData.chosen ? Theme.orange : Theme.white
                                    font.pixelSize: 16
                                    font.bold: entry.modelData.chosen
                                    elide: Text.ElideRight
                                }
                                Label {
                                    text: entry.modelData.tag
                                    color: Theme.grey
                                    font.pixelSize: 12
                                }
                            }
                            KdsIcon {
                                visible: entry.modelData.chosen
                                name: "check"
                                size: 24
                                color: Theme.orange
                            }
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider; opacity: 0.3 }
                ItemDelegate {
                    objectName: "kdmChooserCancel"
                    Layout.fillWidth: true
                    implicitHeight: 52
                    onClicked: root.controller.closeChooser()
                    contentItem: Label {
                        text: "取消"
                        color: Theme.white
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {}
                }
            }
        }
    }

    AppDrawer {
        objectName: "kdmDrawer"
        controller: root.controller.drawer
    }
}
