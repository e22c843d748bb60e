pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The TV call settings: three forms (layout, queue area, call popup) drawn by the UI kit's FormView, with the
// page's own rows for the speech rate, the speech engine and the call template. Every control stores its
// value at once.
Page {
    id: root
    required property RoutePage route
    required property TvCallSettingsController controller

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "tvSettingsSave"
            contentItem: Label { text: root.controller.saveText; color: Theme.white; font.pixelSize: 16 }
            background: Item {}
            onClicked: root.controller.save()
        }
    }

    Flickable {
        objectName: "tvSettingsScroll"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 880)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 16

            FormView { form: root.controller.layoutForm }
            FormView { form: root.controller.queueForm }
            FormView {
                form: root.controller.popupForm
                customRows: ({ "speechRate": rateRow, "ttsEngine": engineRow, "callTemplate": templateRow })
            }

            KdsButton {
                objectName: "tvSettingsRestore"
                Layout.alignment: Qt.AlignHCenter
                text: root.controller.restoreText
                style: "text"
                onClicked: root.controller.restoreDefaults()
            }
        }
    }

    Component { id: rateRow; RateField { Layout.fillWidth: true } }
    Component { id: engineRow; EngineField { Layout.fillWidth: true } }
    Component { id: templateRow; TemplateField { Layout.fillWidth: true } }

    component RateField: ColumnLayout {
        spacing: 8
        RowLayout {
            Label { text: root.controller.rateTitle; color: Theme.textBody; font.pixelSize: 15 }
            Item { Layout.fillWidth: true }
            Label { objectName: "tvRateHeading"; text: root.controller.rateHeading; color: Theme.textStrong; font.pixelSize: 15 }
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: root.controller.slowText; color: Theme.grey; font.pixelSize: 12 }
            Slider {
                id: rateSlider
                objectName: "tvRateSlider"
                Layout.fillWidth: true
                from: 0.1
                to: 2.0
                stepSize: 0.1
                value: root.controller.rateSliderValue
                onMoved: root.controller.setRate(rateSlider.value)
            }
            Label { text: root.controller.fastText; color: Theme.grey; font.pixelSize: 12 }
            Label { text: root.controller.rateLabel; color: Theme.textBody; font.pixelSize: 13 }
        }
        RowLayout {
            spacing: 8
            Repeater {
                model: root.controller.ratePresets
                delegate: KdsChip {
                    id: presetChip
                    required property var modelData
                    required property int index
                    objectName: "tvRatePreset" + index
                    label: modelData.label
                    fill: Theme.surface
                    border.width: 1
                    border.color: modelData.active ? Theme.orange : Theme.divider
                    textColor: modelData.active ? Theme.orange : Theme.textBody
                    onTapped: root.controller.choosePreset(presetChip.index)
                }
            }
        }
    }

    component EngineField: ColumnLayout {
        spacing: 8
        FormControlRow {
            visible: root.controller.enginesPresent
            Layout.fillWidth: true
            label: root.controller.engineLabel
            RowLayout {
                width: parent.width
                ComboBox {
                    objectName: "tvEngineChoice"
                    Layout.fillWidth: true
                    model: root.controller.engineNames
                    currentIndex: root.controller.engineIndex
                    displayText: currentIndex < 0 ? root.controller.engineHint : currentText
                    onActivated: index => root.controller.chooseEngine(index)
                }
                ToolButton {
                    objectName: "tvEngineRefresh"
                    contentItem: KdsIcon { name: "refresh"; color: Theme.textBody }
                    ToolTip.visible: hovered
                    ToolTip.text: root.controller.refreshEnginesText
                    onClicked: root.controller.refreshEngines()
                }
            }
        }
        Label {
            visible: root.controller.enginesPresent && !root.controller.languageAvailable
            Layout.fillWidth: true
            text: root.controller.noChineseText
            color: Theme.orange
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        Label {
            visible: !root.controller.enginesPresent
            text: root.controller.engineHeading
            font.weight: Font.DemiBold
            color: Theme.textStrong
        }
        Rectangle {
            objectName: "tvNoEngineBox"
            visible: !root.controller.enginesPresent
            Layout.fillWidth: true
            implicitHeight: noEngineRow.implicitHeight + 24
            radius: 6
            color: Theme.surface
            border.color: Theme.red
            border.width: 1
            RowLayout {
                id: noEngineRow
                anchors.fill: parent
                anchors.margins: 12
                Label {
                    Layout.fillWidth: true
                    text: root.controller.noEngineText
                    color: Theme.red
                    wrapMode: Text.WordWrap
                }
                KdsButton {
                    text: root.controller.goInstallText
                    onClicked: root.controller.showInstallGuide()
                }
            }
        }
    }

    component TemplateField: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label { text: root.controller.templateLabel; color: Theme.textBody; font.pixelSize: 15 }
            Item { Layout.fillWidth: true }
            Repeater {
                model: root.controller.templateChips
                delegate: KdsChip {
                    id: chip
                    required property var modelData
                    required property int index
                    readonly property var tones: [Theme.orange, Theme.blue, Theme.green]
                    objectName: "tvTemplateChip" + index
                    label: modelData.text
                    textColor: chip.tones[chip.index]
                    onTapped: {
                        const hasCursor = templateField.activeFocus
                        const cursor = root.controller.insertTag(chip.index,
                                                                 hasCursor ? templateField.selectionStart : -1,
                                                                 hasCursor ? templateField.selectionEnd : -1)
                        templateField.cursorPosition = cursor
                    }
                }
            }
        }
        TextField {
            id: templateField
            objectName: "tvTemplateField"
            Layout.fillWidth: true
            text: root.controller.templateText
            placeholderText: root.controller.templateHint
            onTextEdited: root.controller.popupForm.edit("callTemplate", text)
        }
        RowLayout {
            KdsButton {
                objectName: "tvPreview"
                text: root.controller.previewText
                onClicked: root.controller.preview()
            }
            Label {
                visible: !root.controller.speechReady
                text: root.controller.previewNote
                color: Theme.red
                font.pixelSize: 12
            }
        }
    }
}
