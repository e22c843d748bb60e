import QtQuick
import Kds

// The shared card frame: the theme's rounded card with a thin border. An interactive card reports taps and
// long presses on its free area (buttons inside it take their own presses) and shows `pressedSurface`
// while it is held. Boards set `surface`, `border.color` and `border.width` from the card's level.
Rectangle {
    id: card
    property bool interactive: false
    property color surface: Theme.cardBackground
    property color pressedSurface: Theme.cardPressed
    readonly property alias pressed: area.pressed
    signal tapped()
    signal longPressed()

    radius: Theme.cardRadius
    color: card.pressed ? card.pressedSurface : card.surface
    border.color: Theme.divider
    border.width: Theme.cardElevation

    // Declared first, so that the card's content lies above it.
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: card.interactive
        onClicked: card.tapped()
        // Handled, so a long press is not also a tap.
        onPressAndHold: card.longPressed()
    }
}
