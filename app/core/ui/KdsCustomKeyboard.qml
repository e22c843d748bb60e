import QtQuick
import QtQuick.Controls.Basic
import Kds

// The numeric keypad: five rows of 88 × 52 keys on a light panel. "Esc" closes it; every other key is
// reported by its name ("Clear", "All", "Backspace", ".", or the digit).
Rectangle {
    id: pad
    property bool showAll: false
    signal key(string name)
    signal close()

    function press(name) {
        if (name === "Esc")
            pad.close()
        else
            pad.key(name)
    }

    implicitWidth: column.implicitWidth + 8
    implicitHeight: column.implicitHeight + 8
    radius: 8
    color: Theme.keypadPanel

    component Key: Rectangle {
        id: keyItem
        property string name
        property string label
        property string icon
        property color fill: Theme.keypadDigit
        property color ink: Theme.onSurface
        property real keyWidth: 88
        signal activated(string name)
        objectName: "key_" + name
        implicitWidth: keyWidth
        implicitHeight: 52
        radius: 6
        color: tap.pressed ? Theme.pressedKey(fill) : fill
        Behavior on color { ColorAnimation { duration: 200 } }

        Label {
            anchors.centerIn: parent
            visible: keyItem.icon === ""
            text: keyItem.label
            color: keyItem.ink
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        KdsIcon {
            anchors.centerIn: parent
            visible: keyItem.icon !== ""
            name: keyItem.icon
            size: 20
            color: keyItem.ink
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            onClicked: keyItem.activated(keyItem.name)
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"]]
            delegate: Row {
                required property var modelData
                spacing: 4
                Repeater {
                    model: parent.modelData
                    delegate: Key {
                        required property string modelData
                        name: modelData
                        label: modelData
                        onActivated: name => pad.press(name)
                    }
                }
            }
        }
        Row {
            spacing: 4
            Key { name: "."; label: "."; onActivated: name => pad.press(name) }
            Key { name: "0"; label: "0"; onActivated: name => pad.press(name) }
            Key { name: "Backspace"; icon: "backspace"; fill: Theme.keypadBackspace; ink: Theme.keypadBackspaceInk; onActivated: name => pad.press(name) }
        }
        Row {
            spacing: 4
            Key {
                name: "Clear"
                label: "清空"
                fill: Theme.keypadClear
                keyWidth: pad.showAll ? 88 : 180
                onActivated: name => pad.press(name)
            }
            Key {
                visible: pad.showAll
                name: "All"
                label: "全量"
                fill: Theme.keypadAll
                ink: Theme.keypadAllInk
                onActivated: name => pad.press(name)
            }
            Key { name: "Esc"; label: "关闭"; fill: Theme.keypadEsc; ink: Theme.keypadEscInk; onActivated: name => pad.press(name) }
        }
    }
}
