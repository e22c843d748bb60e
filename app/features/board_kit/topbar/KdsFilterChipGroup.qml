pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// One group of filter chips of the filter row (sale type in orange, dish status in blue-grey): a box 34
// high with a thin outline in the group's colour, chips separated by thin lines. The owner gives the
// entries [{label, selected, countText}]; the selected chip is filled with white bold text, a count above 0
// follows its label as a pill. A tap reports the chip's index.
Rectangle {
    id: group
    property var model: []
    property color tint: Theme.orange
    // Object names of the chips, for tests: <namePrefix><i>.
    property string namePrefix: "filterChip"
    signal chosen(int index)

    implicitWidth: chips.implicitWidth + 2
    implicitHeight: 34
    radius: 4
    color: Theme.white
    border.width: 1
    border.color: group.tint
    clip: true

    Row {
        id: chips
        anchors.fill: parent
        anchors.margins: 1

        Repeater {
            // No chips while the group is hidden: the bars hold a group for each place it may show in, and
            // the hidden ones need not keep their chips.
            model: group.visible ? group.model : []
            delegate: Row {
                id: entry
                required property var modelData
                required property int index
                height: chips.height

                Item {
                    objectName: group.namePrefix + entry.index
                    height: parent.height
                    implicitWidth: content.implicitWidth + 24
                    width: implicitWidth

                    Rectangle {
                        anchors.fill: parent
                        visible: entry.modelData.selected
                        color: group.tint
                    }

                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.label
                            font.pixelSize: 15
                            font.bold: entry.modelData.selected
                            color: entry.modelData.selected ? Theme.white : group.tint
                        }
                        KdsBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: entry.modelData.countText !== ""
                            text: entry.modelData.countText
                            fontSize: 11
                            color: entry.modelData.selected ? Theme.white : group.tint
                            textColor: entry.modelData.selected ? group.tint : Theme.white
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: group.chosen(entry.index)
                    }
                }
                Rectangle {
                    visible: entry.index < group.model.length - 1
                    width: 1
                    height: parent.height
                    color: group.tint
                }
            }
        }
    }
}
