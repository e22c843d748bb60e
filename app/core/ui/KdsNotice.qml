import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// A notice at the foot of the screen: a dark bar, or a coloured one (failure, success, warning), with an
// optional icon and at most two lines of text. Its host decides when it shows.
Rectangle {
    id: notice
    property string text
    property bool error: false
    // The host's colour for the notice's tone; the plain or failure bar's when not given.
    property color tone: notice.error ? Theme.red : Theme.noticeBackground
    property string icon

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 24
    radius: 6
    color: notice.tone

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        KdsIcon {
            visible: notice.icon !== ""
            name: notice.icon
            size: 20
            color: Theme.white
        }
        Label {
            objectName: "noticeText"
            Layout.fillWidth: true
            text: notice.text
            color: Theme.white
            font.pixelSize: 15
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
