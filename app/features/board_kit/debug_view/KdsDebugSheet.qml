pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The debug sheet: a header with the title and the copy button, and the sections below it, scrolling
// when they do not fit. A section's fields flow in two columns when it is wide enough.
ColumnLayout {
    id: root
    required property KdsDebugSheetController controller
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        KdsIcon { name: "bug_report"; size: 22; color: Theme.orange }
        Label {
            objectName: "debugTitle"
            Layout.fillWidth: true
            text: root.controller.title
            font.pixelSize: 18
            font.bold: true
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
        KdsButton {
            objectName: "debugCopy"
            style: "text"
            text: root.controller.copyText
            leftPadding: 12
            rightPadding: 12
            contentItem: Row {
                spacing: 4
                KdsIcon { name: "content_copy"; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                Label { text: root.controller.copyText; font.pixelSize: 16; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
            }
            onClicked: root.controller.copy()
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

    ScrollView {
        id: scroller
        Layout.fillWidth: true
        // Up to three quarters of the window; the sheet may take more than half of it.
        Layout.preferredHeight: Math.min(sections.implicitHeight, Math.max(200, root.Window.height * 0.75 - 140))
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: sections
            width: scroller.availableWidth
            spacing: 12

            Repeater {
                model: root.controller.sections
                delegate: ColumnLayout {
                    id: section
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4

                    Label {
                        objectName: "debugSectionTitle"
                        text: section.modelData.title
                        color: Theme.orange
                        font.bold: true
                        font.pixelSize: 15
                    }
                    GridLayout {
                        id: grid
                        objectName: "debugFields"
                        Layout.fillWidth: true
                        columns: root.controller.columnsFor(sections.width)
                        columnSpacing: 12
                        rowSpacing: 2

                        Repeater {
                            model: section.modelData.fields
                            delegate: RowLayout {
                                id: field
                                required property var modelData
                                Layout.preferredWidth: root.controller.cellWidth(sections.width)
                                Layout.maximumWidth: root.controller.cellWidth(sections.width)
                                spacing: 0
                                // On the baseline: a label with Chinese falls back to a taller font than its value.
                                Label {
                                    Layout.alignment: Qt.AlignBaseline
                                    text: field.modelData.label + ": "
                                    color: Theme.textMuted
                                    font.pixelSize: 13
                                }
                                Label {
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignBaseline
                                    text: field.modelData.value
                                    color: Theme.textPrimary
                                    font.pixelSize: 13
                                    wrapMode: Text.WrapAnywhere
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
