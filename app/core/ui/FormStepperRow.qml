import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// A count row of a form: minus, the value, plus; each button only while the count may go that way.
FormControlRow {
    id: row
    property string text
    property bool canDecrease
    property bool canIncrease
    signal stepped(int delta)

    RowLayout {
        spacing: 12
        KdsButton {
            objectName: "formMinus"
            text: "−"
            style: "text"
            minimumWidth: 44
            enabled: row.canDecrease
            onClicked: row.stepped(-1)
        }
        Label { objectName: "formCount"; text: row.text; font.pixelSize: 18 }
        KdsButton {
            objectName: "formPlus"
            text: "+"
            style: "text"
            minimumWidth: 44
            enabled: row.canIncrease
            onClicked: row.stepped(1)
        }
    }
}
