import QtQuick
import Kds

// How long a dish line has waited ("等5分"), from kdsWaitBadge: plain text, 10 px, no background. The view sets
// visible, text and color from the badge's roles.
Text {
    color: Theme.grey
    font.pixelSize: 10
}
