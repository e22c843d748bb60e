pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// A form as a bordered card: a heading band with the form's title, then one row per field, each drawn by
// the delegate of its kind (label on the left two fifths, control on the right three fifths). A page
// draws rows of its own by key through `customRows` ({ key: Component }); hidden rows take no space.
Rectangle {
    id: view
    required property FormModel form
    property var customRows: ({})

    Layout.fillWidth: true
    implicitHeight: cardColumn.implicitHeight
    radius: 8
    color: Theme.surface
    border.color: Theme.divider
    border.width: 1

    ColumnLayout {
        id: cardColumn
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Rectangle {
            visible: view.form.title !== ""
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 8
            color: Theme.chipBackground
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: view.form.title
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textStrong
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12

            Repeater {
                model: view.form
                // One row: the delegate of its kind, or the page's own component for its key. The kinds are
                // Repeaters of zero or one item rather than a Loader, which Qt 6.4 cannot give a bound component.
                delegate: ColumnLayout {
                    id: row
                    required property string key
                    required property string kind
                    required property string label
                    required property var value
                    required property string text
                    required property var options
                    required property string hint
                    required property string error
                    required property bool editable
                    required property bool shown
                    required property bool dark
                    required property bool canDecrease
                    required property bool canIncrease
                    readonly property Component custom: view.customRows[row.key] ?? null
                    readonly property string drawn: row.custom ? "custom" : row.kind

                    objectName: "form_" + row.key
                    Layout.fillWidth: true
                    visible: row.shown
                    spacing: 0

                    Repeater {
                        model: row.drawn === "custom" ? 1 : 0
                        delegate: row.custom
                    }
                    Repeater {
                        model: row.drawn === "switch" ? 1 : 0
                        delegate: FormSwitchRow {
                            Layout.fillWidth: true
                            label: row.label
                            description: row.hint
                            error: row.error
                            enabled: row.editable
                            checked: row.value === true
                            onToggled: on => view.form.edit(row.key, on)
                        }
                    }
                    Repeater {
                        model: row.drawn === "text" ? 1 : 0
                        delegate: FormTextRow {
                            Layout.fillWidth: true
                            label: row.label
                            error: row.error
                            enabled: row.editable
                            text: row.text
                            hint: row.hint
                            onEdited: typed => view.form.edit(row.key, typed)
                        }
                    }
                    Repeater {
                        model: row.drawn === "integer" || row.drawn === "real" || row.drawn === "address" ? 1 : 0
                        delegate: FormNumberRow {
                            Layout.fillWidth: true
                            label: row.label
                            error: row.error
                            enabled: row.editable
                            text: row.text
                            hint: row.hint
                            allowDecimal: row.drawn === "real"
                            addressInput: row.drawn === "address"
                            onEdited: typed => view.form.edit(row.key, typed)
                        }
                    }
                    Repeater {
                        model: row.drawn === "choice" ? 1 : 0
                        delegate: FormChoiceRow {
                            Layout.fillWidth: true
                            label: row.label
                            description: row.hint
                            error: row.error
                            enabled: row.editable
                            options: row.options
                            currentIndex: row.value
                            onChosen: index => view.form.edit(row.key, index)
                        }
                    }
                    Repeater {
                        model: row.drawn === "colour" ? 1 : 0
                        delegate: FormColourRow {
                            Layout.fillWidth: true
                            label: row.label
                            description: row.hint
                            error: row.error
                            enabled: row.editable
                            colour: row.value
                            text: row.text
                            dark: row.dark
                            onTapped: view.form.activate(row.key)
                        }
                    }
                    Repeater {
                        model: row.drawn === "stepper" ? 1 : 0
                        delegate: FormStepperRow {
                            Layout.fillWidth: true
                            label: row.label
                            description: row.hint
                            error: row.error
                            enabled: row.editable
                            text: row.text
                            canDecrease: row.canDecrease
                            canIncrease: row.canIncrease
                            onStepped: delta => view.form.step(row.key, delta)
                        }
                    }
                    Repeater {
                        model: row.drawn === "segmented" ? 1 : 0
                        delegate: FormSegmentedRow {
                            Layout.fillWidth: true
                            label: row.label
                            description: row.hint
                            error: row.error
                            enabled: row.editable
                            options: row.options
                            currentIndex: row.value
                            onChosen: index => view.form.edit(row.key, index)
                        }
                    }
                    Repeater {
                        model: row.drawn === "action" ? 1 : 0
                        delegate: KdsButton {
                            objectName: "formAction_" + row.key
                            Layout.fillWidth: true
                            text: row.label
                            enabled: row.editable
                            onClicked: view.form.activate(row.key)
                        }
                    }
                    Repeater {
                        model: row.drawn === "caption" ? 1 : 0
                        delegate: FormCaptionRow { text: row.label }
                    }
                    Repeater {
                        model: row.drawn === "note" ? 1 : 0
                        delegate: FormNoteRow { Layout.fillWidth: true; text: row.label }
                    }
                    Repeater {
                        model: row.drawn === "divider" ? 1 : 0
                        delegate: FormDividerRow { Layout.fillWidth: true }
                    }
                }
            }
        }
    }
}
