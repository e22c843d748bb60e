import QtQuick
import QtQuick.Controls.Basic
import Kds

// A heading inside a form's section.
Label {
    color: Theme.grey
    font.pixelSize: 13
}
