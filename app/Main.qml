import QtQuick
import QtQuick.Window
import Kds

// The root window: the router's screens and, above them, the dialogs. The application hands the shell
// (router and dialog service) in as the initial property "shell"; without it the window stays empty.
Window {
    id: root
    property ShellRoot shell: null

    width: 1280
    height: 720
    // Made hidden: the window manager shows it once it is full screen, so no 1280x720 frame flashes first.
    visible: false
    title: "Vazzik Brolt"
    color: Theme.pageBackground

    RouterView {
        objectName: "routerView"
        anchors.fill: parent
        router: root.shell ? root.shell.router : null
    }
    DialogHost {
        anchors.fill: parent
        service: root.shell ? root.shell.dialogs : null
    }
}
