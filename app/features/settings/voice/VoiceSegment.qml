import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// One choice of a two-part selector: an icon and a text, filled when selected.
AbstractButton {
    id: segment
    property string iconName
    property bool selected: false
    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16
    background: Rectangle {
        color: segment.selected ? Theme.secondaryContainer : Theme.surface
        border.color: Theme.outline
        radius: Theme.buttonRadius
    }
    contentItem: RowLayout {
        spacing: 6
        KdsIcon { name: segment.selected ? "check" : segment.iconName; size: 18; color: Theme.onSurface }
        Label { text: segment.text; color: Theme.onSurface; font.pixelSize: 14 }
    }
}
