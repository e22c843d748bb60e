pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The take-number kiosk: advertising strip, the persons and phone form, the take button and the keypad.
Page {
    id: root
    required property RoutePage route
    required property TnTakeNumberController controller

    // One field of the form: label, icon, text; a tap marks it as the keypad's target.
    component Field: ColumnLayout {
        id: field
        required property string fieldKey
        required property string label
        required property string hint
        required property string icon
        required property string value
        property bool active: false
        // With the keypad shown the system keyboard stays away.
        property bool keypadShown: false
        signal edited(string text)
        signal tapped(string key)
        Layout.fillWidth: true
        spacing: 4
        Label { text: field.label; color: Theme.textMuted; font.pixelSize: 14 }
        TextField {
            objectName: "field_" + field.fieldKey
            Layout.fillWidth: true
            implicitHeight: 52
            leftPadding: 44
            text: field.value
            placeholderText: field.hint
            color: Theme.textStrong
            font.pixelSize: 18
            readOnly: field.keypadShown
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: field.edited(text)
            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.white
                border.width: field.active ? 2 : 1
                border.color: field.active ? Theme.orange : Theme.outline
            }
            KdsIcon {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: field.icon
                size: 22
                color: Theme.textMuted
            }
            TapHandler { onTapped: field.tapped(field.fieldKey) }
        }
    }

    // One key of the kiosk's keypad.
    component Key: Button {
        id: key
        required property string keyText
        property real keyWidth: 80
        signal typed(string text)
        objectName: "kioskKey_" + keyText
        implicitWidth: keyWidth
        implicitHeight: 56
        onClicked: key.typed(key.keyText)
        contentItem: Label {
            text: key.keyText
            color: Theme.white
            font.pixelSize: 22
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            color: Theme.white
            opacity: key.down ? 0.3 : 0.15
        }
    }

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0; color: GuestPalette.navy }
            GradientStop { position: 1; color: GuestPalette.deepBlue }
        }
    }

    header: Rectangle {
        implicitHeight: 56
        color: GuestPalette.bar
        ToolButton {
            id: kioskMenu
            objectName: "kioskMenu"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: root.controller.drawer !== null
            contentItem: KdsIcon { name: "menu"; size: 24; color: Theme.white }
            background: Item {}
            onClicked: root.controller.drawer.openDrawer()
        }
        // Centred on the bar like every title bar; the menu button's room is kept free on both sides.
        Label {
            objectName: "kioskTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (kioskMenu.width + 12))
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            text: root.controller.title
            color: Theme.white
            font.pixelSize: 20
            font.bold: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The advertising strip: one picture, or a carousel that steps every 3 s and waits while touched.
        Item {
            objectName: "advertStrip"
            Layout.fillWidth: true
            Layout.preferredHeight: root.controller.adverts.length > 0 ? 220 : 0
            visible: root.controller.adverts.length > 0
            clip: true

            Image {
                objectName: "advertImage"
                anchors.fill: parent
                visible: !root.controller.advertCarousel
                source: root.controller.adverts.length === 1 ? root.controller.adverts[0] : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            PathView {
                id: carousel
                objectName: "advertCarousel"
                anchors.fill: parent
                visible: root.controller.advertCarousel
                model: root.controller.advertCarousel ? root.controller.adverts : []
                pathItemCount: count
                preferredHighlightBegin: 0.5
                preferredHighlightEnd: 0.5
                highlightRangeMode: PathView.StrictlyEnforceRange
                snapMode: PathView.SnapOneItem
                highlightMoveDuration: 800
                path: Path {
                    startX: carousel.width / 2 - carousel.count * carousel.width / 2
                    startY: carousel.height / 2
                    PathLine {
                        x: carousel.width / 2 + carousel.count * carousel.width / 2
                        y: carousel.height / 2
                    }
                }
                delegate: Image {
                    required property url modelData
                    width: carousel.width
                    height: carousel.height
                    source: modelData
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Timer {
                    interval: 3000
                    repeat: true
                    running: carousel.visible && !carousel.moving && !carousel.dragging
                    onTriggered: carousel.incrementCurrentIndex()
                }
            }
        }

        ScrollView {
            id: formArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            // Below the pictures of a landscape screen the card tightens its gaps and icon, so that the
            // take button and the answer to a ticket stay in sight without scrolling.
            readonly property bool compact: formArea.height < 560
            readonly property int gap: compact ? 8 : 16

            Item {
                width: parent.width
                implicitHeight: card.implicitHeight + 2 * card.y

                Rectangle {
                    id: card
                    objectName: "takeNumberCard"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: formArea.compact ? 12 : 24
                    width: Math.min(400, parent.width - 32)
                    implicitHeight: form.implicitHeight + 2 * form.anchors.margins
                    radius: 16
                    color: Theme.white

                    ColumnLayout {
                        id: form
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: formArea.compact ? 16 : 24
                        spacing: formArea.gap

                        KdsIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "confirmation_number"
                            size: formArea.compact ? 40 : 56
                            color: Theme.orange
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: "自助取号"
                            color: Theme.textStrong
                            font.pixelSize: 28
                            font.bold: true
                        }

                        Field {
                            fieldKey: "manNum"
                            label: "人数"
                            hint: "请输入用餐人数"
                            icon: "people"
                            value: root.controller.persons
                            active: root.controller.activeField === fieldKey
                            keypadShown: root.controller.keypadShown
                            onEdited: text => root.controller.persons = text
                            onTapped: key => root.controller.tapField(key)
                        }
                        Field {
                            fieldKey: "tel"
                            label: "手机号"
                            hint: "请输入手机号码"
                            icon: "phone"
                            value: root.controller.phone
                            active: root.controller.activeField === fieldKey
                            keypadShown: root.controller.keypadShown
                            onEdited: text => root.controller.phone = text
                            onTapped: key => root.controller.tapField(key)
                        }

                        Label {
                            objectName: "kioskError"
                            Layout.fillWidth: true
                            visible: root.controller.errorText !== ""
                            text: root.controller.errorText
                            color: Theme.red
                            font.pixelSize: 15
                            wrapMode: Text.Wrap
                        }
                        Rectangle {
                            objectName: "kioskSuccess"
                            Layout.fillWidth: true
                            visible: root.controller.successText !== ""
                            implicitHeight: successRow.implicitHeight + 24
                            radius: 8
                            color: GuestPalette.successGround
                            RowLayout {
                                id: successRow
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 8
                                KdsIcon { name: "check_circle"; size: 22; color: Theme.green }
                                Label {
                                    Layout.fillWidth: true
                                    text: root.controller.successText
                                    color: Theme.green
                                    font.pixelSize: 16
                                    wrapMode: Text.Wrap
                                }
                            }
                        }

                        Button {
                            id: take
                            objectName: "takeButton"
                            Layout.fillWidth: true
                            implicitHeight: 56
                            onClicked: root.controller.takeNumber()
                            // Taken while a number is asked for: the button looks disabled and takes no tap.
                            KdsBusyCover { busy: root.controller.loading; spinner: false }
                            contentItem: Item {
                                Label {
                                    anchors.centerIn: parent
                                    visible: !root.controller.loading
                                    text: "取 号"
                                    color: Theme.white
                                    font.pixelSize: 20
                                    font.bold: true
                                }
                                BusyIndicator {
                                    anchors.centerIn: parent
                                    visible: root.controller.loading
                                    running: visible
                                    implicitWidth: 28
                                    implicitHeight: 28
                                }
                            }
                            background: Rectangle {
                                radius: Theme.buttonRadius
                                color: take.down ? Theme.pressed(Theme.orange) : Theme.orange
                                opacity: root.controller.loading ? 0.7 : 1
                            }
                        }
                    }
                }
            }
        }
    }

    // The kiosk's keypad, over the page at its top left.
    Rectangle {
        objectName: "kioskKeypad"
        visible: root.controller.keypadShown
        x: 16
        y: 16
        z: 10
        width: keys.implicitWidth + 24
        height: keys.implicitHeight + 24
        radius: 12
        color: Theme.noticeBackground

        ColumnLayout {
            id: keys
            anchors.centerIn: parent
            spacing: 8
            Key {
                Layout.alignment: Qt.AlignRight
                keyText: "关闭"
                onTyped: text => root.controller.pressKey(text)
            }
            Repeater {
                model: root.controller.keyRows
                delegate: RowLayout {
                    id: keyRow
                    required property var modelData
                    spacing: 8
                    Repeater {
                        model: keyRow.modelData
                        delegate: Key {
                            required property string modelData
                            keyText: modelData
                            onTyped: text => root.controller.pressKey(text)
                        }
                    }
                }
            }
            RowLayout {
                spacing: 8
                Key { keyText: "⌫"; keyWidth: 140; onTyped: text => root.controller.pressKey(text) }
                Key { keyText: "0"; keyWidth: 140; onTyped: text => root.controller.pressKey(text) }
            }
        }
    }

    AppDrawer {
        objectName: "kioskDrawer"
        controller: root.controller.drawer
    }
}
