import QtQuick
import Kds

// An icon of the screens' icon font, named as the font names it ("kitchen", "settings").
Text {
    property string name
    property real size: 24
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
