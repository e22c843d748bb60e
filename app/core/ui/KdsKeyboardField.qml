import QtQuick
import QtQuick.Controls.Basic
import Kds

// A text field with its own numeric keypad, opened in an overlay beside the field (to the right when
// there is room and `placement` is "right", else below, else above). The keypad works on the text under
// the field's rules (maxValue, allowDecimal, addressInput); typed and pasted text passes the same rules.
// The text belongs to the caller: bind `text` and take every change from `edited`.
Item {
    id: root
    property string text
    property string labelText
    property string hintText
    property string prefixIcon
    property string errorText
    property bool obscureText: false
    property string placement: "right"
    // The item the keypad opens beside (to its right, or below or above it) instead of the field's frame: the
    // row that holds the field and its button, so that the keypad never covers the button.
    property Item keypadBeside: null
    property real fieldWidth: -1
    property bool compact: false
    property var maxValue: undefined
    property bool allowDecimal: false
    // An address: the keypad's "." may be typed as often as the address needs.
    property bool addressInput: false
    property bool borderless: false
    property color textColor: Theme.onSurface
    // Items shown after the text, before the keypad button.
    property alias suffix: suffixItems.data
    readonly property bool keypadOpen: keypad.opened
    // Being typed in: the field has the focus or its keypad is open.
    readonly property bool editing: input.activeFocus || keypad.opened
    signal edited(string text)
    signal submitted(string text)

    implicitWidth: root.fieldWidth > 0 ? root.fieldWidth : 280
    implicitHeight: column.implicitHeight

    function open() { keypad.open() }
    function close() { keypad.close() }
    function toggle() { keypad.opened ? keypad.close() : keypad.open() }
    // Shows the caller's text again in place of a typed one that it did not take.
    function revert() { input.text = root.text }

    KdsKeyboardLogic {
        id: logic
        maxValue: root.maxValue
        allowDecimal: root.allowDecimal
        addressInput: root.addressInput
        placement: root.placement
    }

    onTextChanged: if (input.text !== root.text) input.text = root.text

    function applyKey(name) {
        const next = logic.keyResult(name, input.text)
        if (next === undefined)
            return
        input.text = next
        input.cursorPosition = next.length
        root.edited(next)
    }

    Column {
        id: column
        width: parent.width
        spacing: 4

        Label {
            visible: root.labelText !== "" && !root.compact
            text: root.labelText
            color: root.errorText !== "" ? Theme.red : Theme.onSurfaceVariant
            font.pixelSize: 13
        }
        Rectangle {
            id: frame
            objectName: "keyboardFieldFrame"
            width: parent.width
            height: root.compact ? 36 : 48
            radius: 4
            color: Theme.surface
            border.width: root.borderless ? 0 : 1
            border.color: root.errorText !== "" ? Theme.red : input.activeFocus ? Theme.primary : Theme.outline

            Row {
                anchors.fill: parent
                anchors.leftMargin: root.borderless ? 0 : 10
                anchors.rightMargin: root.borderless ? 0 : 6
                spacing: 6

                KdsIcon {
                    visible: root.prefixIcon !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.prefixIcon
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                TextField {
                    id: input
                    objectName: "keyboardFieldInput"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - suffixRow.width - parent.spacing
                    placeholderText: root.hintText
                    echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
                    passwordCharacter: "•"
                    horizontalAlignment: root.compact ? Text.AlignHCenter : Text.AlignLeft
                    color: root.textColor
                    font.pixelSize: root.compact ? 16 : 15
                    font.weight: root.compact ? Font.DemiBold : Font.Normal
                    background: Item {}
                    validator: RegularExpressionValidator { regularExpression: new RegExp("^" + (logic.inputPattern || ".*") + "$") }
                    onTextEdited: {
                        const kept = logic.filterTyped(text)
                        if (kept !== text) {
                            text = kept
                            cursorPosition = kept.length
                        }
                        root.edited(kept)
                    }
                    // Enter submits (and puts the keypad away); Escape closes an open keypad. The field keeps
                    // the focus while the keypad is open, so the popup's own Escape never sees the key.
                    onAccepted: {
                        keypad.close()
                        root.submitted(text)
                    }
                    Keys.onEscapePressed: event => {
                        event.accepted = keypad.opened
                        keypad.close()
                    }
                    // A tap on the field opens the keypad; it never closes it.
                    TapHandler { onTapped: keypad.open() }
                }
                Row {
                    id: suffixRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        id: suffixItems
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    ToolButton {
                        objectName: "keypadButton"
                        visible: !root.compact
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: KdsIcon { name: "keyboard"; size: 20; color: Theme.onSurfaceVariant }
                        background: Item {}
                        ToolTip.visible: hovered
                        ToolTip.text: "数字键盘"
                        onClicked: root.toggle()
                    }
                }
            }
        }
        Label {
            objectName: "keyboardFieldError"
            width: parent.width
            visible: root.errorText !== ""
            wrapMode: Text.Wrap
            text: root.errorText
            color: Theme.red
            font.pixelSize: 12
        }
    }

    // The keypad: while it is open a tap anywhere outside it only closes it.
    Popup {
        id: keypad
        objectName: "keypad"
        parent: root.Window.contentItem
        modal: true
        dim: false
        padding: 0
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        // What the keypad opens beside: the field's frame, or the caller's item around it.
        readonly property Item around: root.keypadBeside ? root.keypadBeside : frame
        readonly property point origin: opened || visible ? around.mapToItem(null, 0, 0) : Qt.point(0, 0)
        readonly property string side: parent ? logic.sideFor(origin.x, origin.y, around.width, around.height,
                                                              parent.width, parent.height) : "below"
        width: Math.min(pad.implicitWidth, logic.maxWidthFor(parent ? parent.width : 1280))
        height: pad.implicitHeight
        x: side === "right" ? origin.x + around.width + 8 : origin.x
        y: side === "below" ? origin.y + around.height + 8
         : side === "above" ? origin.y - height - 8
         : origin.y + around.height / 2 - height / 2
        background: Item {}

        KdsCustomKeyboard {
            id: pad
            anchors.fill: parent
            showAll: logic.showAll
            onKey: name => root.applyKey(name)
            onClose: keypad.close()
        }
    }
}
