import QtQuick
import Kds

// The three-way switch between the board views, always by dish, by table and by order. The owner gives
// the entries [{label, mode}] and the current index; a tap reports the tab's mode, also on the current one.
KdsTabBar {
    id: tabs
    signal modeChosen(int mode)

    segmented: true
    fontSize: 16
    segmentPaddingH: 26
    segmentPaddingV: 10
    segmentSpacing: 4
    trackRadius: 10
    selectedFill: Theme.viewTab
    idleWeight: Font.DemiBold
    namePrefix: "viewTabs"
    onActivated: index => tabs.modeChosen(tabs.model[index].mode)
}
