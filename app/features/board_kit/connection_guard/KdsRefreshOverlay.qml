pragma ComponentBehavior: Bound
import QtQuick
import Kds

// Shows its content and, while a full reload runs, the loading mask over the whole of it. Nothing lies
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

    // Made only while a reload runs: a mask that waits hidden all day still holds its items, its busy
    // indicator among them. A repeater of one rather than a loader: a loader cannot make a component of
    // this bound file.
    Repeater {
        model: overlay.refreshing ? 1 : 0
        delegate: KdsRefreshMask {
            objectName: "refreshMask"
            anchors.fill: parent
            text: overlay.loadingText
        }
    }
}
