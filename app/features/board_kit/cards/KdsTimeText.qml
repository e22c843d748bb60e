import QtQuick
import QtQuick.Layouts
import Kds

// A dish line's clock time with its alarm-clock icon; the controller gives the text, its colours and
// whether it shows (kdsTimeText), this file only lays them out.
RowLayout {
    id: time
    // {visible, text, textColor, iconColor}
    property var view: ({})
    property real iconSize: 11
    property real fontSize: 11
    visible: time.view.visible === true
    spacing: 2
    KdsIcon {
        name: "alarm"
        size: time.iconSize
        color: time.view.iconColor !== undefined ? time.view.iconColor : Theme.grey
    }
    Text {
        text: time.view.text !== undefined ? time.view.text : ""
        color: time.view.textColor !== undefined ? time.view.textColor : Theme.grey
        font.pixelSize: time.fontSize
    }
}
