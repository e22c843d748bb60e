pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The shared tab bar. Each entry of `model` is {label, icon, fill} (icon and fill may be left out).
// Navigation style (the default): the tabs share the width, icons over labels, the current tab in the theme
// colour. Segmented: the labels side by side on a light track, the current one filled with its entry's
// `fill` (the theme colour without one) in white bold text. The bar only shows `currentIndex`; a tap
// reports `activated(index)`, also on the current tab.
Item {
    id: bar
    property var model: []
    property int currentIndex: -1
    property bool segmented: false
    property real fontSize: 13
    property real iconSize: 26
    // Segmented style: inner padding of a segment and the gap between segments.
    property real segmentPaddingH: 14
    property real segmentPaddingV: 6
    property real segmentSpacing: 3
    property real trackRadius: 8
    // The current segment's fill when its entry has none.
    property color selectedFill: Theme.primary
    property int idleWeight: Font.Normal
    // One tab may carry a count badge next to its icon (navigation style).
    property int badgeIndex: -1
    property bool badgeVisible: false
    property string badgeText
    // Object names of the parts, for tests: <prefix>Tab<i>, <prefix>Badge and <prefix>BadgeText.
    property string namePrefix: "tabBar"
    signal activated(int index)

    implicitWidth: bar.segmented ? track.implicitWidth : navigation.implicitWidth
    implicitHeight: bar.segmented ? track.implicitHeight : 64

    RowLayout {
        id: navigation
        visible: !bar.segmented
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: bar.segmented ? [] : bar.model
            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.currentIndex
                objectName: bar.namePrefix + "Tab" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: column.implicitWidth + 16

                Column {
                    id: column
                    anchors.centerIn: parent
                    spacing: 2

                    KdsIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: (tab.modelData.icon ?? "") !== ""
                        name: tab.modelData.icon ?? ""
                        size: bar.iconSize
                        color: tab.selected ? Theme.primary : Theme.textMuted

                        KdsBadge {
                            objectName: bar.namePrefix + "Badge"
                            label.objectName: bar.namePrefix + "BadgeText"
                            visible: tab.index === bar.badgeIndex && bar.badgeVisible
                            anchors.left: parent.right
                            anchors.leftMargin: -8
                            anchors.top: parent.top
                            anchors.topMargin: -4
                            text: bar.badgeText
                        }
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.modelData.label
                        font.pixelSize: bar.fontSize
                        color: tab.selected ? Theme.primary : Theme.textMuted
                    }
                }
                TapHandler { onTapped: bar.activated(tab.index) }
            }
        }
    }

    Rectangle {
        id: track
        visible: bar.segmented
        // No entries, no space.
        implicitWidth: bar.model.length > 0 ? segments.implicitWidth + 8 : 0
        implicitHeight: bar.model.length > 0 ? segments.implicitHeight + 8 : 0
        radius: bar.trackRadius
        color: Theme.chipBackground

        Row {
            id: segments
            anchors.centerIn: parent
            spacing: bar.segmentSpacing

            Repeater {
                model: bar.segmented ? bar.model : []
                delegate: Item {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === bar.currentIndex
                    objectName: bar.namePrefix + "Tab" + index
                    implicitWidth: segmentLabel.implicitWidth + 2 * bar.segmentPaddingH
                    implicitHeight: segmentLabel.implicitHeight + 2 * bar.segmentPaddingV

                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: segment.modelData.fill ?? bar.selectedFill
                        opacity: segment.selected ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 150 } }
                    }
                    Label {
                        id: segmentLabel
                        anchors.centerIn: parent
                        text: segment.modelData.label
                        font.pixelSize: bar.fontSize
                        font.weight: segment.selected ? Font.Bold : bar.idleWeight
                        color: segment.selected ? Theme.white : Theme.textStrong
                        Behavior on color { ColorAnimation { duration: 150 } }
                    }
                    TapHandler { onTapped: bar.activated(segment.index) }
                }
            }
        }
    }
}
