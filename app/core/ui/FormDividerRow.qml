import QtQuick
import Kds

// A thin line between groups of a form's rows.
Rectangle {
    implicitHeight: 1
    color: Theme.divider
}
