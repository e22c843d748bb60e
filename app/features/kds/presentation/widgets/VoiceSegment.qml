import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// One choice of a two-part selector: an icon and a text, filled when selected.
AbstractButton {
    id: segment
    property string icon
    property bool selected: false
    implicitHeight: 40
    implicitWidth: content.implicitWidth + 32
    background: Rectangle {
        color: segment.selected ? Theme.secondaryContainer : Theme.surface
        border.color: Theme.outline
        radius: Theme.buttonRadius
    }
    contentItem: RowLayout {
        id: content
        spacing: 6
        KdsIcon { name: segment.selected ? "check" : segment.icon; size: 18; color: Theme.onSurface }
        Label { text: segment.text; color: Theme.onSurface; font.pixelSize: 14 }
    }
}
