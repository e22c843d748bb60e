import QtQuick
import QtQuick.Controls.Basic

// Lies over a button whose action runs (`busy`): a spinner in its middle, and its taps taken, so that they
// reach neither the button nor what lies beneath it. The button hides its own content meanwhile.
Item {
    id: cover
    property bool busy: false
    // False where the button draws its own spinner.
    property bool spinner: true

    anchors.fill: parent
    visible: cover.busy
    z: 2

    BusyIndicator {
        objectName: "buttonBusy"
        anchors.centerIn: parent
        width: Math.max(16, Math.min(28, cover.height - 8))
        height: width
        visible: cover.spinner
        running: cover.busy && cover.spinner
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
}
