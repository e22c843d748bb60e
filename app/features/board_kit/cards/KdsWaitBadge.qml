import QtQuick
import Kds

// How long a dish line has waited ("等5分"), from kdsWaitBadge: plain text, 10 px, no background.
Text {
    id: badge
    // {visible, text, color}
    property var view: ({})
    visible: badge.view.visible === true
    text: badge.view.text !== undefined ? badge.view.text : ""
    color: badge.view.color !== undefined ? badge.view.color : Theme.grey
    font.pixelSize: 10
}
