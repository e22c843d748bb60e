import QtQuick
import QtQuick.Controls.Basic
import Kds

// A typed number row of a form (the form parses and checks the text).
FormControlRow {
    id: row
    property string text
    property string hint
    signal edited(string typed)

    TextField {
        width: parent.width
        text: row.text
        placeholderText: row.hint
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onTextEdited: row.edited(text)
    }
}
