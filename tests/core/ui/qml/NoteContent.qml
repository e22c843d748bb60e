import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// A dialog's own content for the tests: a text from its controller and a chip that answers through it.
ColumnLayout {
    id: content
    required property QtObject controller
    spacing: 8

    Label {
        objectName: "contentNote"
        text: content.controller.note
    }
    KdsChip {
        objectName: "contentChip"
        label: content.controller.note
        countText: "2"
        onTapped: content.controller.choose()
    }
}
