import QtQuick
import QtQuick.Controls.Basic
import Kds

// The title bar of the theme: primary background, centred title in the on-primary colour, flat, an
// optional back arrow on the left and optional actions on the right.
Rectangle {
    id: bar
    property string title
    property bool showBack: false
    // Items placed at the right end.
    default property alias actions: actionRow.data
    signal back()

    implicitHeight: 56
    color: Theme.primary
    Behavior on color { ColorAnimation { duration: Theme.animationMs; easing.type: Easing.Linear } }

    ToolButton {
        objectName: "backButton"
        visible: bar.showBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        contentItem: KdsIcon { name: "arrow_back"; color: Theme.onPrimary }
        background: Item {}
        onClicked: bar.back()
    }

    Label {
        objectName: "titleText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Math.max(actionRow.width, 56) - 16)
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        text: bar.title
        color: Theme.onPrimary
        font.pixelSize: 20
        font.weight: Font.Medium
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
