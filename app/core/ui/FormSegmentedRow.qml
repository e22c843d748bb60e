pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// A row of segmented buttons: one per option, the current one filled; a tap reports the option's index.
FormControlRow {
    id: row
    property var options: []
    property int currentIndex: -1
    signal chosen(int index)

    Row {
        spacing: 0
        Repeater {
            model: row.options
            delegate: Rectangle {
                id: segment
                required property string modelData
                required property int index
                readonly property bool selected: segment.index === row.currentIndex
                objectName: "formSegment" + segment.index
                width: Math.max(72, segmentLabel.implicitWidth + 24)
                height: 36
                color: segment.selected ? Theme.primary : Theme.surface
                border.color: Theme.primary
                border.width: 1
                Label {
                    id: segmentLabel
                    anchors.centerIn: parent
                    text: segment.modelData
                    color: segment.selected ? Theme.onPrimary : Theme.primary
                    font.pixelSize: 14
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: row.enabled
                    onClicked: row.chosen(segment.index)
                }
            }
        }
    }
}
