import QtQuick
import QtQuick.Controls.Basic
import Kds

// A typed number or address row of a form (the form parses and checks the text), with the on-screen keypad: a
// kitchen's touch screen has no keyboard.
FormControlRow {
    id: row
    property string text
    property string hint
    property bool allowDecimal: false
    property bool addressInput: false
    signal edited(string typed)

    KdsKeyboardField {
        objectName: "formNumberField"
        width: parent.width
        text: row.text
        hintText: row.hint
        allowDecimal: row.allowDecimal
        addressInput: row.addressInput
        placement: "auto"
        onEdited: typed => row.edited(typed)
    }
}
