pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The login screen of every working mode: the cashier PC's address and Connect, recent addresses, the LAN
// search, staff code and password; minimise and exit at the top right, the language at the bottom right.
Page {
    id: root
    required property RoutePage route
    required property KdsLoginController controller
    readonly property KdsLoginLabels labels: controller.labels
    readonly property bool narrow: controller.narrowLayout(width)

    background: Rectangle { color: Theme.pageBackground }

    // The automatic login or LAN search waits for the screen's first frame.
    Timer {
        running: true
        interval: 0
        onTriggered: root.controller.afterFirstFrame()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 96)
        clip: true

        Card {
            id: card
            objectName: "loginCard"
            width: Math.min(400, flick.width - 32)
            height: form.implicitHeight + 48
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(56, (flick.height - height) / 2)

            ColumnLayout {
                id: form
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12

                RowLayout {
                    spacing: 10
                    KdsIcon { name: root.controller.modeIcon; size: 32; color: Theme.primary }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            objectName: "loginModeName"
                            text: root.controller.modeName
                            font.pixelSize: 20
                            font.bold: true
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "loginModeDisplayName"
                            text: root.controller.modeDisplayName
                            font.pixelSize: 13
                            color: Theme.onSurfaceVariant
                        }
                    }
                }

                IconLine {
                    objectName: "deviceIpLine"
                    visible: text !== ""
                    iconName: "lan"
                    text: root.controller.deviceIpText
                }
                IconLine {
                    objectName: "subnetHint"
                    visible: root.controller.subnetLineKept
                    opacity: root.controller.subnetHintText !== "" ? 1 : 0
                    iconName: "lightbulb"
                    text: root.controller.subnetLineText
                }

                GridLayout {
                    id: addressRow
                    Layout.fillWidth: true
                    columns: root.narrow ? 1 : 2
                    columnSpacing: 8
                    rowSpacing: 8

                    KdsKeyboardField {
                        id: addressField
                        objectName: "addressField"
                        Layout.fillWidth: true
                        text: root.controller.address
                        labelText: root.labels.serverAddress
                        hintText: root.labels.addressHint
                        prefixIcon: "dns"
                        errorText: root.controller.addressError
                        addressInput: true
                        // Beside the address and its 连接 button: the keypad leaves the button free.
                        keypadBeside: addressRow
                        onEdited: value => root.controller.address = value
                        onSubmitted: root.controller.connectToServer()
                        suffix: [
                            BusyIndicator {
                                objectName: "scanSpinner"
                                visible: root.controller.scanning
                                width: 24
                                height: 24
                                running: visible
                            },
                            ToolButton {
                                id: lanDetect
                                objectName: "lanDetectButton"
                                visible: !root.controller.scanning
                                enabled: !root.controller.loginRunning
                                contentItem: KdsIcon { name: "wifi_find"; size: 20; color: Theme.primary }
                                background: Item {}
                                ToolTip.visible: lanDetect.hovered
                                ToolTip.text: root.labels.lanDetectTooltip
                                onClicked: root.controller.startLanScan()
                            }
                        ]
                    }
                    FilledButton {
                        objectName: "connectButton"
                        Layout.fillWidth: root.narrow
                        Layout.preferredHeight: 44
                        Layout.alignment: Qt.AlignBottom
                        enabled: !root.controller.loginRunning
                        fill: root.controller.connected ? Theme.green : Theme.blue
                        text: root.controller.loginRunning ? "" : root.controller.connectText
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: root.controller.loginRunning
                            running: visible
                            width: 22
                            height: 22
                        }
                        onClicked: root.controller.connectToServer()
                    }
                }

                Flow {
                    objectName: "recentIps"
                    Layout.fillWidth: true
                    visible: root.controller.recentIps.length > 0
                    spacing: 6
                    Repeater {
                        model: root.controller.recentIps
                        delegate: Chip {
                            required property string modelData
                            objectName: "recentIp"
                            label: modelData
                            onTapped: root.controller.chooseRecentIp(modelData)
                        }
                    }
                }

                IconLine {
                    objectName: "serverAvailable"
                    visible: text !== ""
                    iconName: "check_circle"
                    iconColor: Theme.green
                    text: root.controller.serverAvailableText
                }
                Label {
                    objectName: "connectionStatus"
                    Layout.fillWidth: true
                    visible: root.controller.showStatus
                    text: root.controller.statusText
                    color: root.controller.statusWarning ? Theme.orange : Theme.onSurfaceVariant
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }

                KdsKeyboardField {
                    objectName: "staffCodeField"
                    Layout.fillWidth: true
                    text: root.controller.staffCode
                    labelText: root.labels.staffCode
                    prefixIcon: "person"
                    onEdited: value => root.controller.staffCode = value
                }
                KdsKeyboardField {
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    text: root.controller.password
                    labelText: root.labels.password
                    prefixIcon: "lock"
                    obscureText: true
                    onEdited: value => root.controller.password = value
                    onSubmitted: root.controller.login()
                }

                Label {
                    objectName: "loginError"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.controller.loginErrorLine
                    color: Theme.red
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }

                FilledButton {
                    objectName: "loginButton"
                    Layout.fillWidth: true
                    boxHeight: 48
                    fill: Theme.orange
                    enabled: !root.controller.loginRunning
                    text: root.controller.loginRunning ? "" : root.labels.login
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: root.controller.loginRunning
                        running: visible
                        width: 24
                        height: 24
                    }
                    onClicked: root.controller.login()
                }

                FilledButton {
                    objectName: "scanLanButton"
                    Layout.fillWidth: true
                    style: "text"
                    enabled: !root.controller.scanning
                    text: root.controller.scanning ? root.labels.scanning : root.labels.scanLan
                    onClicked: root.controller.startLanScan()
                }

                Label {
                    objectName: "versionLabel"
                    Layout.alignment: Qt.AlignHCenter
                    visible: text !== ""
                    text: root.controller.updateGate.versionLabel
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 12
                }
                Label {
                    objectName: "checkingUpdate"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.controller.updateGate.checking
                    text: root.controller.checkingUpdateText
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 12
                }
            }
        }
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        FramedButton {
            objectName: "returnToDesktop"
            iconName: "home"
            text: root.labels.returnToDesktop
            onClicked: root.controller.returnToDesktop()
        }
        FramedButton {
            objectName: "exitProgram"
            iconName: "power_settings_new"
            ink: Theme.red
            text: root.labels.exitProgram
            onClicked: root.controller.exitProgram()
        }
    }

    FramedButton {
        id: languageButton
        objectName: "languageButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        iconName: "language"
        trailingIcon: "arrow_drop_down"
        text: root.controller.langsetLabel
        ToolTip.visible: hovered
        ToolTip.text: root.labels.interfaceLanguage
        onClicked: languageMenu.popup(languageButton, 0, -languageMenu.height)
    }
    Menu {
        id: languageMenu
        objectName: "languageMenu"
        Repeater {
            model: root.controller.languages
            delegate: MenuItem {
                required property var modelData
                text: modelData.label
                checkable: true
                checked: modelData.current
                // Closed before the choice: the new language rebuilds these items, and the menu's own
                // close on a trigger goes with the item that was pressed.
                onTriggered: {
                    languageMenu.close()
                    root.controller.chooseLanguage(modelData.value)
                }
            }
        }
    }

    KdsUpdateGateOverlay {
        anchors.fill: parent
        gate: root.controller.updateGate
    }

    component IconLine: RowLayout {
        id: line
        property string iconName
        property string text
        property color iconColor: Theme.onSurfaceVariant
        Layout.fillWidth: true
        spacing: 6
        KdsIcon { name: line.iconName; size: 18; color: line.iconColor }
        Label {
            Layout.fillWidth: true
            text: line.text
            color: Theme.onSurfaceVariant
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    component FramedButton: AbstractButton {
        id: framed
        property string iconName
        property string trailingIcon
        property color ink: Theme.onSurface
        padding: 8
        contentItem: Row {
            spacing: 4
            KdsIcon { name: framed.iconName; size: 18; color: framed.ink }
            Label { text: framed.text; color: framed.ink; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
            KdsIcon { visible: framed.trailingIcon !== ""; name: framed.trailingIcon; size: 18; color: framed.ink }
        }
        background: Rectangle {
            radius: 6
            color: framed.down ? Theme.surfaceVariant : Theme.surface
            border.color: Theme.outline
        }
    }

    // Until the shared kit: the card frame and the button of these screens.
    component Card: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.outline
        border.width: Theme.cardElevation
    }
    component FilledButton: Button {
        id: fb
        property string style: "filled"
        property color fill: Theme.primary
        property real boxHeight: 40
        flat: fb.style !== "filled"
        font.pixelSize: 16
        contentItem: Label {
            text: fb.text
            font: fb.font
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: fb.style === "filled" ? Theme.onPrimary : fb.style === "danger" ? Theme.red : Theme.primary
        }
        background: Rectangle {
            implicitWidth: 64
            implicitHeight: fb.boxHeight
            radius: Theme.buttonRadius
            color: fb.style !== "filled" ? (fb.down ? Theme.surfaceVariant : Theme.surface)
                 : !fb.enabled ? Theme.grey : fb.down ? Theme.pressed(fb.fill) : fb.fill
            border.width: fb.style === "danger" ? 1 : 0
            border.color: Theme.red
        }
    }
    component Chip: Rectangle {
        id: chip
        property string label
        signal tapped()
        implicitWidth: chipRow.implicitWidth + 24
        implicitHeight: chipRow.implicitHeight + 10
        radius: 14
        color: chipTap.pressed ? Theme.outline : Theme.surfaceVariant
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            KdsIcon { name: "history"; size: 16; color: Theme.onSurfaceVariant }
            Label { text: chip.label; font.pixelSize: 13; color: Theme.onSurface }
        }
        MouseArea { id: chipTap; anchors.fill: parent; onClicked: chip.tapped() }
    }
}
