pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// Shows the router's stack of screens. It only mirrors the router: what is on the stack and when it
// changes is decided in C++. Each page component gets its RoutePage as the required property `route` and,
// when the screen has one, its controller as the typed required property `controller`.
StackView {
    id: view

    property Router router: null

    function pushPage(page) {
        if (page.buildError !== "") {
            view.push(errorPage, { route: page, error: page.buildError }, StackView.Immediate)
            return
        }
        // A page whose QML cannot load or be made shows the error card in its place, logged; the
        // program goes on and the back arrow leaves it.
        const component = Qt.createComponent(page.source)
        if (component.status !== Component.Ready) {
            view.pushError(page, component.errorString())
            return
        }
        const item = view.push(component, page.controller ? { route: page, controller: page.controller }
                                                          : { route: page },
                               StackView.Immediate)
        if (!item)
            view.pushError(page, component.errorString())
    }

    function pushError(page, error) {
        const text = view.router ? view.router.pageFailed(page, error) : error
        view.push(errorPage, { route: page, error: text }, StackView.Immediate)
    }

    function rebuild() {
        view.clear(StackView.Immediate)
        if (!view.router)
            return
        const pages = view.router.pages
        for (let i = 0; i < pages.length; ++i)
            view.pushPage(pages[i])
    }

    // A screen arriving or leaving takes no taps.
    onBusyChanged: {
        if (view.router)
            view.router.taps.setMoving(view.busy)
    }
    onRouterChanged: {
        if (view.router)
            view.router.attachView(view)
        view.rebuild()
    }
    Component.onCompleted: {
        if (view.router)
            view.router.attachView(view)
        view.rebuild()
    }

    Connections {
        target: view.router
        function onStackReset() { view.rebuild() }
        function onPagePushed(page) { view.pushPage(page) }
        function onPagePopped() { view.pop(StackView.Immediate) }
    }

    Component {
        id: errorPage
        Item {
            id: holder
            required property RoutePage route
            required property string error
            Component.onCompleted: view.router.showBuildError(holder, holder.error)
        }
    }
}
