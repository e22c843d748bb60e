import QtQuick
import QtQuick.Controls.Basic
import Kds

// A screen that only names itself: the placeholders of the route table, unknown locations, and the
// screens of subsystems that have not registered theirs yet.
Page {
    id: root
    required property RoutePage route

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.route.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
    }

    Label {
        objectName: "placeholderText"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.route.title
        font.pixelSize: 32
        color: Theme.textStrong
    }
}
