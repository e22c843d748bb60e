import QtQuick
import QtQuick.Controls.Basic
import Kds

// A typed text row of a form: reports every keystroke; what it shows changes only when the form says so.
FormControlRow {
    id: row
    property string text
    property string hint
    signal edited(string typed)

    TextField {
        width: parent.width
        text: row.text
        placeholderText: row.hint
        onTextEdited: row.edited(text)
    }
}
