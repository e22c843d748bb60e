import QtQuick
import QtQuick.Controls.Basic
import Kds

// The print preview: the rendered template scaled down to fit, without selection or taps, and a close
// button. Nothing is printed.
Item {
    id: root
    required property TemplatePreviewDialog controller
    implicitWidth: 420
    implicitHeight: Math.min(ticket.implicitHeight * ticket.scale + 48, 520)

    ToolButton {
        objectName: "previewClose"
        anchors.right: parent.right
        anchors.top: parent.top
        contentItem: KdsIcon { name: "close"; size: 20; color: Theme.grey }
        background: Item {}
        onClicked: root.controller.close()
    }
    Flickable {
        anchors.fill: parent
        anchors.topMargin: 40
        contentHeight: ticket.implicitHeight * ticket.scale
        clip: true
        TemplatePreview {
            id: ticket
            lines: root.controller.lines
            paperWidth: root.controller.paperWidth
            width: implicitWidth
            height: implicitHeight
            scale: Math.min(1, root.width / implicitWidth)
            transformOrigin: Item.Top
            x: (root.width - width) / 2
        }
    }
}
