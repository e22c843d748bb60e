pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The printer form: the record's fields drawn by FormView, and the page's own choices between them (paper
// width, purposes with copies, link type, the search button, templates), the test print and the save.
Page {
    id: root
    required property RoutePage route
    required property PrinterEditController controller

    background: Rectangle { color: Theme.pageBackground }
    header: KdsTitleBar {
        title: root.controller.title
        showBack: root.route.canGoBack
        onBack: root.route.goBack()
        ToolButton {
            objectName: "printerSaveTop"
            background: Item {}
            contentItem: Label {
                opacity: root.controller.saving ? 0 : 1
                text: root.controller.saveText
                color: Theme.onPrimary
                font.pixelSize: 16
            }
            KdsBusyCover { busy: root.controller.saving }
            onClicked: root.controller.save()
        }
    }

    Flickable {
        objectName: "printerEditScroll"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 880)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            spacing: 12

            Section { text: root.controller.infoSection }
            FormView { form: root.controller.infoForm }

            Section { text: root.controller.paperSection }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.controller.paperOptions
                    delegate: KdsChip {
                        required property var modelData
                        required property int index
                        objectName: "paper" + index
                        label: modelData.label
                        selected: modelData.selected
                        selectedFill: Theme.primary
                        onTapped: root.controller.choosePaper(index)
                    }
                }
            }

            Section { text: root.controller.purposeSection }
            Repeater {
                model: root.controller.purposes
                delegate: RowLayout {
                    id: purposeRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 16
                    KdsChip {
                        objectName: "purpose_" + purposeRow.modelData.purpose
                        Layout.preferredWidth: 180
                        label: (purposeRow.modelData.selected ? "✓ " : "") + purposeRow.modelData.label
                        fill: purposeRow.modelData.selected
                              ? Theme.tintChosen(purposeRow.modelData.colour)
                              : Theme.chipBackground
                        textColor: purposeRow.modelData.selected ? purposeRow.modelData.colour : Theme.textStrong
                        onTapped: root.controller.togglePurpose(purposeRow.modelData.purpose)
                    }
                    RowLayout {
                        opacity: purposeRow.modelData.selected ? 1 : 0.4
                        enabled: purposeRow.modelData.selected
                        spacing: 4
                        ToolButton {
                            enabled: purposeRow.modelData.canDecrease
                            contentItem: KdsIcon { name: "remove"; color: Theme.textBody }
                            onClicked: root.controller.stepCopies(purposeRow.modelData.purpose, -1)
                        }
                        Label { text: purposeRow.modelData.copiesText; color: Theme.textStrong; font.pixelSize: 14 }
                        ToolButton {
                            contentItem: KdsIcon { name: "add"; color: Theme.textBody }
                            onClicked: root.controller.stepCopies(purposeRow.modelData.purpose, 1)
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            Section { text: root.controller.linkSection }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.controller.linkTypes
                    delegate: KdsChip {
                        required property var modelData
                        objectName: "link_" + modelData.code
                        label: modelData.label
                        selected: modelData.selected
                        selectedFill: Theme.primary
                        onTapped: root.controller.chooseLinkType(modelData.code)
                    }
                }
            }
            FormView { form: root.controller.linkForm }
            KdsButton {
                objectName: "printerScan"
                visible: root.controller.scanText !== ""
                Layout.fillWidth: true
                style: "text"
                text: root.controller.scanText
                onClicked: root.controller.scan()
            }

            FormView { form: root.controller.optionsForm }

            Section { text: root.controller.templateSection }
            Repeater {
                model: root.controller.templateSelectors
                delegate: RowLayout {
                    id: selector
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    Label { Layout.preferredWidth: 100; text: selector.modelData.caption; color: Theme.textStrong }
                    Label {
                        visible: selector.modelData.emptyText !== ""
                        text: selector.modelData.emptyText
                        color: Theme.grey
                    }
                    ComboBox {
                        objectName: "template_" + selector.modelData.purpose
                        visible: selector.modelData.emptyText === ""
                        Layout.fillWidth: true
                        model: selector.modelData.names
                        currentIndex: selector.modelData.index
                        onActivated: index => root.controller.chooseTemplate(selector.modelData.purpose, index)
                    }
                }
            }
            KdsButton {
                objectName: "manageTemplates"
                style: "text"
                text: root.controller.manageTemplatesText
                onClicked: root.controller.manageTemplates()
            }

            KdsButton {
                objectName: "printerTestPrint"
                Layout.fillWidth: true
                boxHeight: 48
                style: "text"
                busy: root.controller.testing
                text: root.controller.testPrintText
                onClicked: root.controller.testPrint()
            }
            KdsButton {
                objectName: "printerSave"
                Layout.fillWidth: true
                boxHeight: 48
                busy: root.controller.saving
                text: root.controller.saveText
                onClicked: root.controller.save()
            }
        }
    }

    component Section: RowLayout {
        property alias text: sectionLabel.text
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        Rectangle { implicitWidth: 4; implicitHeight: 18; radius: 2; color: Theme.primary }
        Label { id: sectionLabel; font.bold: true; font.pixelSize: 16; color: Theme.primary }
    }
}
