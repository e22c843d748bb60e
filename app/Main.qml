import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1280
    height: 720
    visible: true
    color: "#FFFFFF"
    title: "Vazzik Brolt KDS"
}
