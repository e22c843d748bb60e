import QtQuick
import Kds

// The colours of a page that follows BG_BLACK as the boards do: on black, dark cards and light ink.
//   readonly property KdsPalette colours: KdsPalette { dark: root.controller.dark }
QtObject {
    property bool dark
    readonly property color page: dark ? Theme.black : Theme.pageBackground
    readonly property color card: dark ? Theme.cardBackgroundDark : Theme.surface
    readonly property color strong: dark ? Theme.white : Theme.textStrong
    readonly property color body: dark ? Theme.white : Theme.textBody
    readonly property color muted: dark ? Theme.divider : Theme.textMuted
    // The track of a switch that is on, on a dark card, where the style's own dark grey would not show.
    readonly property color switchOnDark: Theme.primary
}
