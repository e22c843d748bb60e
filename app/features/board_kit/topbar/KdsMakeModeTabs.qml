import QtQuick
import Kds

// The switch between the two stages of two-stage work: queue (green) and making (deep orange), each only
// when its stage exists; nothing at all without either. The owner gives the entries [{label, stage, fill}]
// and the current index (-1 when the current stage has no tab); a tap reports the tab's stage.
KdsTabBar {
    id: tabs
    signal stageChosen(int stage)

    visible: tabs.model.length > 0
    segmented: true
    fontSize: 13
    segmentPaddingH: 14
    segmentPaddingV: 6
    segmentSpacing: 3
    namePrefix: "stageTabs"
    onActivated: index => tabs.stageChosen(tabs.model[index].stage)
}
