pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The cashier PC's Wi-Fi or Bluetooth printer form: its fields in FormView sections, the Bluetooth scan card
// and the save button.
Page {
    id: root
    required property RoutePage route
    required property CashierPrinterFormController controller

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "cashierPrinterSaveTop"
            enabled: !root.controller.busy
            background: Item {}
            contentItem: Label { text: "保存"; color: Theme.onPrimary; font.pixelSize: 16 }
            onClicked: root.controller.save()
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 720)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 12

            FormView { form: root.controller.infoForm }
            Rectangle {
                objectName: "bluetoothScanCard"
                visible: root.controller.bluetooth
                Layout.fillWidth: true
                implicitHeight: scanColumn.implicitHeight + 16
                radius: 8
                color: Theme.surface
                ColumnLayout {
                    id: scanColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 8
                    RowLayout {
                        Layout.fillWidth: true
                        KdsIcon { name: "bluetooth_searching"; color: Theme.blue }
                        Label { Layout.fillWidth: true; text: root.controller.scanTitle; color: Theme.textStrong }
                        KdsButton {
                            objectName: "cashierPrinterScan"
                            style: "text"
                            enabled: !root.controller.busy
                            text: root.controller.scanText
                            onClicked: root.controller.scan()
                        }
                    }
                    ProgressBar { Layout.fillWidth: true; visible: root.controller.busy; indeterminate: true }
                }
            }
            FormView { form: root.controller.detailForm }
            FormView { visible: !root.controller.bluetooth; form: root.controller.extraForm }
            KdsButton {
                objectName: "cashierPrinterSave"
                Layout.fillWidth: true
                boxHeight: 48
                enabled: !root.controller.busy
                text: "保存"
                onClicked: root.controller.save()
            }
        }
    }
}
