pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The TV call settings: layout, called-number panel, queue area, call popup, voice, speech rate, engine
// and call template. Every control stores its value at once.
Page {
    id: root
    required property RoutePage route
    required property TvCallSettingsController controller
    readonly property var labels: controller.labels
    readonly property var typed: controller.typedTexts

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.labels.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "tvSettingsSave"
            contentItem: Label { text: root.labels.save; color: Theme.white; font.pixelSize: 16 }
            background: Item {}
            onClicked: root.controller.save()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 880)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 16

            Section {
                title: root.labels.layoutSection
                DropRow { label: root.labels.direction; field: "layout" }
                SwitchRow { label: root.labels.showCalledList; field: "showCalledList"; checked: root.controller.showCalledList }
                Rectangle { visible: root.controller.showCalledList; Layout.fillWidth: true; height: 1; color: Theme.divider }
                Label {
                    visible: root.controller.showCalledList
                    text: root.labels.calledModule
                    color: Theme.grey
                    font.pixelSize: 13
                }
                ColorRow { visible: root.controller.showCalledList; label: root.labels.calledBackground; field: "calledListBackgroundColor" }
                ColorRow { visible: root.controller.showCalledList; label: root.labels.calledText; field: "calledListTextColor" }
                NumberRow { visible: root.controller.showCalledList; label: root.labels.contentFontSize; field: "calledListFontSize" }
                TextRow { visible: root.controller.showCalledList; label: root.labels.emptyText; field: "calledEmptyText" }
            }

            Section {
                title: root.labels.queueSection
                DropRow { label: root.labels.direction; field: "queueAreaLayout" }
                DropRow { label: root.labels.overflow; field: "queueOverflowMode" }
                TextRow { label: root.labels.emptyText; field: "queueEmptyText" }
            }

            Section {
                title: root.labels.popupSection
                SwitchRow { label: root.labels.enableVoice; field: "enableVoice"; checked: root.controller.enableVoice }
                ControlRow {
                    label: root.labels.soundCount
                    RowLayout {
                        spacing: 12
                        KdsButton {
                            objectName: "tvCountMinus"
                            text: "−"
                            style: "text"
                            minimumWidth: 44
                            enabled: root.controller.canDecreaseCount
                            onClicked: root.controller.stepAudioCount(-1)
                        }
                        Label { objectName: "tvCount"; text: root.controller.audioCount; font.pixelSize: 18 }
                        KdsButton {
                            objectName: "tvCountPlus"
                            text: "+"
                            style: "text"
                            minimumWidth: 44
                            enabled: root.controller.canIncreaseCount
                            onClicked: root.controller.stepAudioCount(1)
                        }
                    }
                }
                RateField {}
                DropRow { label: root.labels.popupEffect; field: "popupEffect" }
                NumberRow { visible: root.controller.staySecondsShown; label: root.labels.staySeconds; field: "popupStaySeconds" }
                NumberRow { visible: root.controller.blinkFieldsShown; label: root.labels.blinkCount; field: "popupBlinkCount" }
                NumberRow { visible: root.controller.blinkFieldsShown; label: root.labels.blinkMs; field: "popupBlinkDurationMs" }
                DropRow { label: root.labels.popupLayout; field: "popupLayout" }
                DropRow { label: root.labels.popupSize; field: "popupSize" }
                Label { text: root.labels.popupSizeNote; color: Theme.grey; font.pixelSize: 12 }
                NumberRow { label: root.labels.numberFontSize; field: "popupNumberFontSize" }
                NumberRow { label: root.labels.textFontSize; field: "popupTextFontSize" }
                ColorRow { label: root.labels.numberColor; field: "popupNumberColor" }
                ColorRow { label: root.labels.textColor; field: "popupTextColor" }
                ColorRow { label: root.labels.popupBackground; field: "popupBackgroundColor" }
                ColorRow { label: root.labels.iconColor; field: "popupIconColor" }
                EngineField {}
                TemplateField {}
            }

            KdsButton {
                objectName: "tvSettingsRestore"
                Layout.alignment: Qt.AlignHCenter
                text: root.labels.restore
                style: "text"
                onClicked: root.controller.restoreDefaults()
            }
        }
    }

    component Section: Rectangle {
        id: section
        property string title
        default property alias rows: rowColumn.data
        Layout.fillWidth: true
        implicitHeight: sectionColumn.implicitHeight
        radius: 8
        color: Theme.surface
        border.color: Theme.divider
        border.width: 1

        ColumnLayout {
            id: sectionColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                radius: 8
                color: Theme.chipBackground
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.title
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.textStrong
                }
            }
            ColumnLayout {
                id: rowColumn
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 12
            }
        }
    }

    // A label on the left two fifths, the control on the right three fifths.
    component ControlRow: RowLayout {
        id: controlRow
        property string label
        default property alias control: holder.data
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            text: controlRow.label
            color: Theme.textBody
            font.pixelSize: 15
            wrapMode: Text.WordWrap
        }
        Item {
            id: holder
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            implicitHeight: Math.max(40, holder.childrenRect.height)
        }
    }

    component DropRow: ControlRow {
        id: dropRow
        property string field
        ComboBox {
            objectName: "tvDrop_" + dropRow.field
            width: parent.width
            model: root.controller.optionsOf(dropRow.field)
            currentIndex: root.controller.optionIndex(dropRow.field)
            onActivated: index => root.controller.chooseOption(dropRow.field, index)
        }
    }

    component SwitchRow: ControlRow {
        id: switchRow
        property string field
        property bool checked
        Switch {
            objectName: "tvSwitch_" + switchRow.field
            checked: switchRow.checked
            onToggled: root.controller.setFlag(switchRow.field, checked)
        }
    }

    component NumberRow: ControlRow {
        id: numberRow
        property string field
        TextField {
            objectName: "tvNumber_" + numberRow.field
            width: parent.width
            text: root.typed[numberRow.field] ?? ""
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: root.controller.typeNumber(numberRow.field, text)
        }
    }

    component TextRow: ControlRow {
        id: textRow
        property string field
        TextField {
            objectName: "tvText_" + textRow.field
            width: parent.width
            text: root.typed[textRow.field] ?? ""
            onTextEdited: root.controller.typeText(textRow.field, text)
        }
    }

    component ColorRow: ControlRow {
        id: colorRow
        property string field
        Rectangle {
            objectName: "tvColor_" + colorRow.field
            width: parent.width
            height: 36
            radius: 6
            border.color: Theme.grey
            border.width: 1
            color: root.controller.colorOf(colorRow.field)
            Label {
                anchors.centerIn: parent
                text: root.controller.colorText(colorRow.field)
                color: root.controller.colorIsDark(colorRow.field) ? Theme.white : Theme.textPrimary
                font.pixelSize: 14
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.pickColor(colorRow.field)
            }
        }
    }

    component RateField: ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            Label { text: root.labels.speechRate; color: Theme.textBody; font.pixelSize: 15 }
            Item { Layout.fillWidth: true }
            Label { objectName: "tvRateHeading"; text: root.controller.rateHeading; color: Theme.textStrong; font.pixelSize: 15 }
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: root.labels.slow; color: Theme.grey; font.pixelSize: 12 }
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
            Label { text: root.labels.fast; color: Theme.grey; font.pixelSize: 12 }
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
        Layout.fillWidth: true
        spacing: 8
        ControlRow {
            visible: root.controller.enginesPresent
            label: root.labels.engine
            RowLayout {
                width: parent.width
                ComboBox {
                    objectName: "tvEngineChoice"
                    Layout.fillWidth: true
                    model: root.controller.engineNames
                    currentIndex: root.controller.engineIndex
                    displayText: currentIndex < 0 ? root.labels.engineHint : currentText
                    onActivated: index => root.controller.chooseEngine(index)
                }
                ToolButton {
                    objectName: "tvEngineRefresh"
                    contentItem: KdsIcon { name: "refresh"; color: Theme.textBody }
                    ToolTip.visible: hovered
                    ToolTip.text: root.labels.refreshEngines
                    onClicked: root.controller.refreshEngines()
                }
            }
        }
        Label {
            visible: root.controller.enginesPresent && !root.controller.languageAvailable
            Layout.fillWidth: true
            text: root.labels.noChinese
            color: Theme.orange
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
        Label {
            visible: !root.controller.enginesPresent
            text: root.labels.engineHeading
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
                    text: root.labels.noEngine
                    color: Theme.red
                    wrapMode: Text.WordWrap
                }
                KdsButton {
                    text: root.labels.goInstall
                    onClicked: root.controller.showInstallGuide()
                }
            }
        }
    }

    component TemplateField: ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label { text: root.labels.template; color: Theme.textBody; font.pixelSize: 15 }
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
            text: root.typed.callTemplate ?? ""
            placeholderText: root.labels.templateHint
            onTextEdited: root.controller.typeText("callTemplate", text)
        }
        RowLayout {
            KdsButton {
                objectName: "tvPreview"
                text: root.labels.preview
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
