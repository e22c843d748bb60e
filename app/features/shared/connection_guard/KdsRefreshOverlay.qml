pragma ComponentBehavior: Bound
import QtQuick
import Kds

// Shows its content and, while a full reload runs, the loading mask over the whole of it. Nothing shows
// over the content while no reload runs.
Item {
    id: overlay
    property bool refreshing: false
    property string loadingText
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    // Made once with the overlay and shown only while a reload runs: a hidden mask neither draws nor takes
    // taps. (A Loader of an inline component here fails to instantiate it from a bound context.)
    KdsRefreshMask {
        objectName: "refreshMask"
        anchors.fill: parent
        visible: overlay.refreshing
        text: overlay.loadingText
    }
}
