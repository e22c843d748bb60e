pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// The search field of the boards, which is also the input of a barcode scanner: a scanner types the code
// like a keyboard and ends it with Enter, so the field keeps the keyboard focus at all times and the
// on-screen keyboard stays hidden unless the cook asks for it. The owner holds the text and the keyboard
// flag; the field reports every change, Enter and the keyboard button.
Rectangle {
    id: bar
    property string text
    property bool isKeyboardVisible: false
    property string placeholder
    property KdsInputPanel inputPanel: null
    // The text field itself, for the owner's tests.
    readonly property alias field: field
    signal edited(string text)
    signal submitted(string text)
    signal toggleKeyboard()

    implicitWidth: 280
    implicitHeight: 44
    radius: 8
    color: Theme.white
    border.width: field.activeFocus ? 2 : 1
    border.color: field.activeFocus ? Theme.primary : Theme.divider

    function hidePanel() {
        if (bar.inputPanel)
            bar.inputPanel.hide()
    }
    function showPanel() {
        if (bar.inputPanel)
            bar.inputPanel.show()
    }

    // The owner's text replaces the field's only when they differ, so the cook's own typing, echoed back,
    // never moves the caret.
    onTextChanged: {
        if (field.text !== bar.text) {
            field.text = bar.text
            field.cursorPosition = field.length
        }
    }
    // Focused once the field is on screen, then the on-screen keyboard is hidden: the field starts focused
    // with no keyboard over the board. Each step waits for the event loop (the frame) before it runs.
    Component.onCompleted: {
        field.text = bar.text
        field.cursorPosition = field.length
    }
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (!bar.visible || !bar.Window.window)
                return
            keeper.reclaim()
            hideAfterStart.start()
        }
    }
    Timer {
        id: hideAfterStart
        interval: 0
        onTriggered: bar.hidePanel()
    }

    KdsFocusKeeper {
        id: keeper
        field: field
        onTappedOutside: bar.hidePanel()
    }

    KdsIcon {
        id: searchIcon
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: Theme.textMuted
    }

    TextField {
        id: field
        objectName: "searchField"
        anchors.left: searchIcon.right
        anchors.right: trailing.left
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 6
        rightPadding: 4
        font.pixelSize: 16
        color: Theme.textPrimary
        placeholderText: bar.placeholder
        placeholderTextColor: Theme.textMuted
        background: null
        selectByMouse: false
        // A steady caret: the field holds the focus all day, and a blinking one redraws the whole board
        // twice a second on a display nobody touches.
        cursorDelegate: Rectangle {
            width: 2
            color: Theme.textPrimary
            visible: field.cursorVisible
        }
        onTextEdited: bar.edited(field.text)
        onAccepted: {
            bar.submitted(field.text)
            keeper.reclaim()
            bar.hidePanel()
        }
        TapHandler {
            onTapped: {
                field.forceActiveFocus()
                bar.showPanel()
            }
        }
    }

    // Clear when there is text, else the keyboard button.
    Item {
        id: trailing
        objectName: "searchTrailing"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 40
        readonly property bool clears: bar.text !== ""

        KdsIcon {
            objectName: trailing.clears ? "searchClear" : "searchKeyboard"
            anchors.centerIn: parent
            name: trailing.clears ? "clear" : bar.isKeyboardVisible ? "keyboard_hide" : "keyboard"
            size: 22
            color: Theme.textMuted
        }
        TapHandler {
            onTapped: {
                if (trailing.clears) {
                    field.clear()
                    bar.edited("")
                    keeper.reclaim()
                } else {
                    if (bar.isKeyboardVisible) {
                        bar.hidePanel()
                    } else {
                        keeper.reclaim()
                        bar.showPanel()
                    }
                    bar.toggleKeyboard()
                }
            }
        }
    }
}
