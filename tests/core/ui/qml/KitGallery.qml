import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Kds

// Every component of the screens' kit in its main states, for the offscreen tests. Taps are written to
// `log` so that the tests can tell which control reported what.
Window {
    id: root
    property string log: ""
    width: 900
    height: 700
    visible: true
    color: Theme.pageBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Row {
            spacing: 8
            KdsButton { objectName: "filledButton"; text: "重试"; onClicked: root.log += "filled;" }
            KdsButton { objectName: "textButton"; style: "text"; text: "取消"; onClicked: root.log += "text;" }
            KdsButton { objectName: "mutedButton"; style: "muted"; text: "不同意" }
            KdsButton { objectName: "dangerButton"; style: "danger"; text: "退出登录" }
            KdsButton { style: "filled"; fill: Theme.orange; contentColor: Theme.white; text: "同意" }
        }
        KdsCard {
            objectName: "card"
            Layout.preferredWidth: 240
            Layout.preferredHeight: 120
            interactive: true
            onTapped: root.log += "card;"
            onLongPressed: root.log += "cardLong;"
            KdsButton {
                objectName: "cardButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                text: "出品"
                onClicked: root.log += "cardButton;"
            }
        }
        Row {
            spacing: 8
            KdsChip { objectName: "chip"; label: "全部"; countText: "12"; selected: true; onTapped: root.log += "chip;" }
            KdsChip { label: "大厅"; countText: "2.5" }
            KdsChip { label: "包间" }
            KdsBadge { text: "99+" }
        }
        KdsTabBar {
            objectName: "navigation"
            Layout.fillWidth: true
            namePrefix: "nav"
            model: [{ label: "首页", icon: "home" }, { label: "设置", icon: "settings" }]
            currentIndex: 0
            badgeIndex: 0
            badgeVisible: true
            badgeText: "7"
            onActivated: index => root.log += "nav" + index + ";"
        }
        KdsTabBar {
            objectName: "segments"
            namePrefix: "stage"
            segmented: true
            model: [{ label: "排队中", fill: Theme.green }, { label: "制作中", fill: Theme.orange }]
            currentIndex: 1
            onActivated: index => root.log += "stage" + index + ";"
        }
        KdsNotice { objectName: "plainNotice"; text: "呼叫:成功" }
        KdsNotice { objectName: "errorNotice"; error: true; icon: "print_disabled"; text: "打印失败（厨房）：打印机1：连接超时" }
        Item { Layout.fillHeight: true }
    }
}
