import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// "Preview" with a speaker, in the theme colour.
ToolButton {
    id: button
    contentItem: RowLayout {
        spacing: 4
        KdsIcon { name: "volume_up"; size: 18; color: Theme.primary }
        Label { text: button.text; color: Theme.primary; font.pixelSize: 14 }
    }
}
