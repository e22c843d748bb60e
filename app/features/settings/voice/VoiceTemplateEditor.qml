pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// One spoken template: title and preview, the editor (every change is stored), and the placeholders to
// insert at the cursor.
ColumnLayout {
    id: editorBlock
    required property KdsVoiceTemplateBlock block
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: editorBlock.block.title
            color: Theme.onSurface
            font.pixelSize: 15
        }
        VoicePreviewButton { text: editorBlock.block.previewText; onClicked: editorBlock.block.preview() }
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(editor.implicitHeight, 2 * editor.font.pixelSize * 1.5 + editor.topPadding + editor.bottomPadding)
        TextArea {
            id: editor
            objectName: "templateEditor"
            text: editorBlock.block.text
            placeholderText: editorBlock.block.hint
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            color: Theme.onSurface
            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.surface
                border.color: editor.activeFocus ? Theme.primary : Theme.outline
            }
            onTextChanged: editorBlock.block.setText(text)
            onActiveFocusChanged: if (activeFocus) editorBlock.block.editorFocused()
        }
    }
    Label { text: editorBlock.block.insertHint; color: Theme.onSurfaceVariant; font.pixelSize: 12 }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: editorBlock.block.chips
            delegate: AbstractButton {
                id: chip
                required property var modelData
                required property int index
                implicitHeight: 28
                leftPadding: 10
                rightPadding: 10
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: chip.modelData.tooltip
                background: Rectangle { radius: 14; color: Theme.surfaceVariant }
                contentItem: Label {
                    text: chip.modelData.label
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: editor.cursorPosition = editorBlock.block.insertChip(chip.index, editor.selectionStart, editor.selectionEnd)
            }
        }
    }
}
