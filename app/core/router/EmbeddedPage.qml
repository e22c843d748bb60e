import QtQuick
import Kds

// Shows one screen of the route table inside another screen (Router::buildEmbedded).
Item {
    id: holder
    property RoutePage page: null

    function load() {
        if (!holder.page)
            loader.source = ""
        else
            loader.setSource(holder.page.source, holder.page.controller
                             ? { route: holder.page, controller: holder.page.controller } : { route: holder.page })
    }

    onPageChanged: holder.load()
    Component.onCompleted: holder.load()

    Loader {
        id: loader
        anchors.fill: parent
    }
}
