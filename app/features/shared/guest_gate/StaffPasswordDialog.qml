import QtQuick
import Kds

// The staff check's password field (the keypad opens from it on a touch screen).
KdsKeyboardField {
    id: root
    required property StaffPasswordController controller

    objectName: "staffPassword"
    width: parent ? parent.width : 320
    labelText: root.controller.label
    prefixIcon: "lock"
    obscureText: true
    text: root.controller.password
    onEdited: text => root.controller.password = text
    onSubmitted: root.controller.submit()
}
