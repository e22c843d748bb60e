import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The kitchen voice settings, a block of the settings screen: what is spoken, each template with its
// placeholders and preview, the timeout alert, rate, volume and voice. Every control writes at once.
ColumnLayout {
    id: root
    required property KdsVoicePanelController controller
    spacing: 12

    VoiceSwitchRow {
        objectName: "voiceEnabledSwitch"
        Layout.fillWidth: true
        title: root.controller.labels.voiceEnable
        subtitle: root.controller.labels.voiceEnableSub
        checked: root.controller.voiceEnabled
        onToggled: on => root.controller.setVoiceEnabled(on)
    }
    VoiceSwitchRow {
        Layout.fillWidth: true
        title: root.controller.labels.callNumber
        checked: root.controller.callVoiceEnabled
        onToggled: on => root.controller.setCallVoiceEnabled(on)
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outline }

    VoiceTemplateEditor { Layout.fillWidth: true; block: root.controller.newOrderBlock }
    VoiceTemplateEditor { Layout.fillWidth: true; block: root.controller.addItemBlock }

    VoiceSwitchRow {
        Layout.fillWidth: true
        title: root.controller.labels.voiceEnableUrge
        checked: root.controller.urgeEnabled
        onToggled: on => root.controller.setUrgeEnabled(on)
    }
    VoiceTemplateEditor {
        objectName: "urgeTemplate"
        Layout.fillWidth: true
        visible: root.controller.urgeEnabled
        block: root.controller.urgeBlock
    }
    VoiceSwitchRow {
        Layout.fillWidth: true
        title: root.controller.labels.voiceEnableCalled
        checked: root.controller.calledEnabled
        onToggled: on => root.controller.setCalledEnabled(on)
    }
    VoiceTemplateEditor {
        Layout.fillWidth: true
        visible: root.controller.calledEnabled
        block: root.controller.calledBlock
    }
    VoiceTemplateEditor { Layout.fillWidth: true; block: root.controller.callBlock }

    VoiceSwitchRow {
        Layout.fillWidth: true
        title: root.controller.labels.voiceTemplateTimeout
        checked: root.controller.timeoutEnabled
        onToggled: on => root.controller.setTimeoutEnabled(on)
    }
    ColumnLayout {
        objectName: "timeoutDetails"
        Layout.fillWidth: true
        visible: root.controller.timeoutEnabled
        spacing: 8

        Label { text: root.controller.labels.timeoutAlertMode; color: Theme.onSurface; font.pixelSize: 15 }
        RowLayout {
            spacing: 0
            VoiceSegment {
                iconName: "notifications"
                text: root.controller.labels.timeoutModeAlarm
                selected: !root.controller.timeoutVoiceMode
                onClicked: root.controller.setTimeoutVoiceMode(false)
            }
            VoiceSegment {
                iconName: "record_voice_over"
                text: root.controller.labels.timeoutModeVoice
                selected: root.controller.timeoutVoiceMode
                onClicked: root.controller.setTimeoutVoiceMode(true)
            }
        }
        RowLayout {
            spacing: 8
            Label { text: root.controller.labels.soundCount; color: Theme.onSurface; font.pixelSize: 15 }
            RoundButton {
                objectName: "alarmCountMinus"
                enabled: root.controller.canDecreaseAlarmCount
                contentItem: KdsIcon { name: "remove"; size: 20; color: parent.enabled ? Theme.primary : Theme.outline }
                onClicked: root.controller.decreaseAlarmCount()
            }
            Label {
                objectName: "alarmCount"
                text: root.controller.alarmCount
                color: Theme.onSurface
                font.pixelSize: 18
                horizontalAlignment: Text.AlignHCenter
                Layout.minimumWidth: 24
            }
            RoundButton {
                objectName: "alarmCountPlus"
                enabled: root.controller.canIncreaseAlarmCount
                contentItem: KdsIcon { name: "add"; size: 20; color: parent.enabled ? Theme.primary : Theme.outline }
                onClicked: root.controller.increaseAlarmCount()
            }
            VoicePreviewButton { text: root.controller.labels.preview; onClicked: root.controller.previewAlarm() }
        }
        VoiceTemplateEditor {
            objectName: "timeoutTemplate"
            Layout.fillWidth: true
            visible: root.controller.timeoutTemplateVisible
            block: root.controller.timeoutBlock
        }
    }

    Label { text: root.controller.rateTitle; color: Theme.onSurface; font.pixelSize: 15 }
    RowLayout {
        Layout.fillWidth: true
        Slider {
            objectName: "rateSlider"
            Layout.fillWidth: true
            from: 0.1
            to: 2.0
            stepSize: 0.1
            snapMode: Slider.SnapAlways
            value: root.controller.rateValue
            onMoved: root.controller.setRate(value)
        }
        Label { text: root.controller.rateLabel; color: Theme.onSurfaceVariant; Layout.minimumWidth: 48 }
    }

    Label { text: root.controller.volumeTitle; color: Theme.onSurface; font.pixelSize: 15 }
    RowLayout {
        Layout.fillWidth: true
        Slider {
            objectName: "volumeSlider"
            Layout.fillWidth: true
            from: 0
            to: 1
            stepSize: 0.05
            snapMode: Slider.SnapAlways
            value: root.controller.volumeValue
            onMoved: root.controller.setVolume(value)
        }
        Label { text: root.controller.volumeLabel; color: Theme.onSurfaceVariant; Layout.minimumWidth: 48 }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label { text: root.controller.labels.engine; color: Theme.onSurface; font.pixelSize: 15 }
        ComboBox {
            objectName: "engineChoice"
            Layout.fillWidth: true
            model: root.controller.engineItems
            currentIndex: root.controller.engineIndex
            onActivated: index => root.controller.chooseEngine(index)
        }
    }
    RowLayout {
        objectName: "engineWarning"
        visible: root.controller.engineNotReady
        spacing: 6
        KdsIcon { name: "warning"; size: 18; color: Theme.error }
        Label { text: root.controller.labels.engineNotReady; color: Theme.error; font.pixelSize: 14 }
    }
    RowLayout {
        objectName: "speechDroppedWarning"
        Layout.fillWidth: true
        visible: root.controller.speechDropped
        spacing: 6
        KdsIcon { name: "volume_off"; size: 18; color: Theme.error }
        Label {
            Layout.fillWidth: true
            text: root.controller.labels.speechDropped
            color: Theme.error
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        objectName: "speechSilentWarning"
        Layout.fillWidth: true
        visible: root.controller.speechSilent
        spacing: 6
        KdsIcon { name: "volume_off"; size: 18; color: Theme.error }
        Label {
            Layout.fillWidth: true
            text: root.controller.labels.speechSilent
            color: Theme.error
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
