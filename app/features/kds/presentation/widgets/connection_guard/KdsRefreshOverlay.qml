pragma ComponentBehavior: Bound
import QtQuick
import Kds

// Shows its content and, while a full reload runs, the loading mask over the whole of it. Nothing is laid
// over the content (not even an idle mask) while no reload runs.
Item {
    id: overlay
    property bool refreshing: false
    property string loadingText
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Loader {
        objectName: "refreshMaskLoader"
        anchors.fill: parent
        active: overlay.refreshing
        sourceComponent: KdsRefreshMask {
            objectName: "refreshMask"
            text: overlay.loadingText
        }
    }
}
