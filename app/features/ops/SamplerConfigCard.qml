pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The sampler settings card: the switch, and while sampling is on the peak periods, the two intervals and when
// the next sample is due. Every edit is handed to the controller as typed.
KdsCard {
    id: card
    required property SamplerConfigController controller

    implicitHeight: content.implicitHeight + 24

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            KdsIcon { name: "schedule"; color: Theme.primary }
            Label { text: card.controller.heading; font.bold: true; font.pixelSize: 16; color: Theme.textStrong }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "samplerSource"
                implicitWidth: sourceRow.implicitWidth + 16
                implicitHeight: sourceRow.implicitHeight + 6
                radius: height / 2
                color: Theme.tintStrong(card.controller.fromServer ? Theme.purple : Theme.grey)
                RowLayout {
                    id: sourceRow
                    anchors.centerIn: parent
                    spacing: 4
                    KdsIcon { name: card.controller.fromServer ? "cloud_done" : "edit_note"; size: 16; color: card.controller.fromServer ? Theme.purple : Theme.grey }
                    Label { text: card.controller.sourceText; font.pixelSize: 12; color: card.controller.fromServer ? Theme.purple : Theme.grey }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: card.controller.switchTitle; font.pixelSize: 15; color: Theme.textStrong }
                Label { objectName: "samplerSubtitle"; text: card.controller.subtitle; font.pixelSize: 12; color: Theme.textMuted }
            }
            Switch {
                objectName: "samplerSwitch"
                checked: card.controller.enabled
                onToggled: card.controller.setEnabled(checked)
            }
        }

        ColumnLayout {
            visible: card.controller.enabled
            Layout.fillWidth: true
            spacing: 8

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: card.controller.peakTitle; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.textStrong }
                KdsButton {
                    objectName: "samplerAddPeak"
                    style: "text"
                    text: "+ " + card.controller.addText
                    onClicked: card.controller.addPeak()
                }
            }
            Repeater {
                model: card.controller.peaks
                delegate: RowLayout {
                    id: peak
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 8
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "起"
                        text: peak.modelData.start
                        onTextEdited: card.controller.setPeakStart(peak.index, text)
                    }
                    Label { text: "至"; color: Theme.textBody }
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "止"
                        text: peak.modelData.end
                        onTextEdited: card.controller.setPeakEnd(peak.index, text)
                    }
                    ToolButton {
                        visible: card.controller.removable
                        contentItem: KdsIcon { name: "remove_circle"; color: Theme.red }
                        background: Item {}
                        onClicked: card.controller.removePeak(peak.index)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: card.controller.peakIntervalLabel; color: Theme.textBody; font.pixelSize: 14 }
                TextField {
                    objectName: "samplerPeakInterval"
                    Layout.preferredWidth: 90
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: String(card.controller.peakInterval)
                    onTextEdited: card.controller.setPeakInterval(text)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: card.controller.offpeakIntervalLabel; color: Theme.textBody; font.pixelSize: 14 }
                TextField {
                    objectName: "samplerOffpeakInterval"
                    Layout.preferredWidth: 90
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: String(card.controller.offpeakInterval)
                    onTextEdited: card.controller.setOffpeakInterval(text)
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 40
                radius: 6
                color: Theme.surfaceVariant
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    spacing: 8
                    KdsIcon { name: "timer"; size: 18; color: Theme.textMuted }
                    // Filling the rest of the row: beside the icon, not spread across the box.
                    Label { objectName: "samplerNext"; Layout.fillWidth: true; text: card.controller.nextText; color: Theme.textBody; font.pixelSize: 13 }
                }
            }
        }
    }
}
