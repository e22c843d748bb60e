import QtQuick
import QtQuick.Controls.Basic
import Kds

// A small remark under a form's row.
Label {
    color: Theme.grey
    font.pixelSize: 12
    wrapMode: Text.WordWrap
}
