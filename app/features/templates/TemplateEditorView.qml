pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// The template editor: the name field and the actions in the title bar; the field library, the live
// preview and the property panel laid out wide, medium or narrow by the body's width (the controller
// decides which). Everything edits the controller's working copy.
Rectangle {
    id: root
    required property TemplateEditorController controller
    // What 保存 handed over is being stored.
    property bool saving: false
    color: Theme.pageBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "editorBar"
            Layout.fillWidth: true
            implicitHeight: 56
            color: Theme.primary
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 8
                spacing: 4
                ToolButton {
                    objectName: "editorBack"
                    contentItem: KdsIcon { name: "arrow_back"; color: Theme.onPrimary }
                    background: Item {}
                    onClicked: root.controller.cancel()
                }
                TextField {
                    objectName: "templateNameEdit"
                    Layout.preferredWidth: 260
                    Layout.maximumWidth: 260
                    text: root.controller.nameText
                    maximumLength: root.controller.nameMaxLength
                    placeholderText: root.controller.nameHint
                    placeholderTextColor: Theme.hintOnPrimary
                    color: Theme.onPrimary
                    font.pixelSize: 18
                    background: Item {}
                    onTextEdited: root.controller.setName(text)
                }
                Item { Layout.fillWidth: true }
                Repeater {
                    model: root.controller.wideActions(root.width)
                           ? [["restore", root.controller.restoreText, 0], ["preview", root.controller.previewText, 1],
                              ["save", root.controller.saveText, 2]]
                           : [["save", root.controller.saveText, 2]]
                    ToolButton {
                        id: action
                        required property var modelData
                        objectName: "editorAction" + action.modelData[2]
                        readonly property bool busy: action.modelData[2] === 2 && root.saving
                        contentItem: Row {
                            opacity: action.busy ? 0 : 1
                            spacing: 4
                            KdsIcon { name: action.modelData[0]; size: 20; color: Theme.onPrimary }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: action.modelData[1]
                                color: Theme.onPrimary
                                font.pixelSize: 15
                            }
                        }
                        background: Item {}
                        KdsBusyCover { busy: action.busy }
                        onClicked: action.modelData[2] === 0 ? root.controller.restoreDefault()
                                 : action.modelData[2] === 1 ? root.controller.previewPrint() : root.controller.save()
                    }
                }
                ToolButton {
                    objectName: "editorMenu"
                    visible: !root.controller.wideActions(root.width)
                    contentItem: KdsIcon { name: "more_vert"; color: Theme.onPrimary }
                    background: Item {}
                    onClicked: actionMenu.open()
                    Menu {
                        id: actionMenu
                        y: parent.height
                        MenuItem {
                            text: root.controller.restoreText
                            onTriggered: root.controller.restoreDefault()
                        }
                        MenuItem {
                            text: root.controller.previewText
                            onTriggered: root.controller.previewPrint()
                        }
                    }
                }
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property string layout: root.controller.layoutFor(body.width)

            // One of the three layouts, made anew when the body's width changes the choice.
            Repeater {
                model: body.layout === "wide" ? 1 : 0
                RowLayout {
                    objectName: "editorBody"
                    width: body.width
                    height: body.height
                    spacing: 0
                    LibraryPane { Layout.preferredWidth: 280; Layout.fillHeight: true }
                    Divider { Layout.fillHeight: true }
                    PreviewPane { Layout.fillWidth: true; Layout.fillHeight: true }
                    Divider { Layout.fillHeight: true }
                    PropertyPane { Layout.preferredWidth: 340; Layout.fillHeight: true }
                }
            }
            Repeater {
                model: body.layout === "medium" ? 1 : 0
                ColumnLayout {
                    id: medium
                    objectName: "editorBody"
                    width: body.width
                    height: body.height
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: (medium.height - 1) * 0.6
                        spacing: 0
                        LibraryPane { Layout.preferredWidth: 280; Layout.fillHeight: true }
                        Divider { Layout.fillHeight: true }
                        PreviewPane { Layout.fillWidth: true; Layout.fillHeight: true }
                    }
                    Divider { Layout.fillWidth: true }
                    PropertyPane {
                        Layout.fillWidth: true
                        Layout.preferredHeight: (medium.height - 1) * 0.4
                        maxContentWidth: 560
                    }
                }
            }
            Repeater {
                model: body.layout === "narrow" ? 1 : 0
                ColumnLayout {
                    id: narrow
                    objectName: "editorBody"
                    width: body.width
                    height: body.height
                    spacing: 0
                    NarrowLibrary {
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.controller.libraryExpanded
                                                ? narrow.height : root.controller.libraryHeightFor(narrow.height)
                        Layout.fillHeight: root.controller.libraryExpanded
                    }
                    Divider { Layout.fillWidth: true; visible: !root.controller.libraryExpanded }
                    PreviewPane {
                        visible: !root.controller.libraryExpanded
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.controller.previewHeightFor(narrow.height)
                        backgroundAction: true
                    }
                    Divider { Layout.fillWidth: true; visible: !root.controller.libraryExpanded }
                    PropertyPane {
                        visible: !root.controller.libraryExpanded
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }

    FilePicker {
        id: imagePicker
        nameFilters: ["Images (*.png *.jpg *.jpeg *.bmp *.gif)"]
        onPicked: file => root.controller.imagePicked(file)
        onFailed: error => root.controller.imagePickerFailed(error)
    }

    component Divider: Rectangle {
        implicitWidth: 1
        implicitHeight: 1
        color: Theme.divider
    }

    component SectionTitle: Label {
        font.bold: true
        font.pixelSize: 14
        color: Theme.textStrong
        bottomPadding: 4
    }

    component ChipButton: Rectangle {
        id: chip
        property string text
        property string icon
        signal tapped()
        implicitWidth: chipRow.implicitWidth + 20
        implicitHeight: 32
        radius: 16
        color: Theme.white
        border.color: Theme.orange
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            KdsIcon { visible: chip.icon !== ""; name: chip.icon; size: 16; color: Theme.orange }
            Label { text: chip.text; font.pixelSize: 13; color: Theme.textBody }
        }
        MouseArea { anchors.fill: parent; onClicked: chip.tapped() }
    }

    // The field library: header and footer fields, the quick inserts and the header/footer elements.
    component LibraryPane: Flickable {
        id: library
        property bool showHeader: true
        contentHeight: libraryColumn.implicitHeight + 24
        clip: true
        ColumnLayout {
            id: libraryColumn
            x: 12
            y: 12
            width: library.width - 24
            spacing: 8
            Label {
                visible: library.showHeader
                text: root.controller.libraryTitle
                font.bold: true
                font.pixelSize: 15
                color: Theme.textStrong
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
            SectionTitle { text: root.controller.headerFieldsTitle }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: root.controller.headerFields
                    ChipButton {
                        required property string modelData
                        required property int index
                        text: modelData
                        onTapped: root.controller.insertHeaderField(index)
                    }
                }
            }
            Divider { Layout.fillWidth: true }
            SectionTitle { text: root.controller.footerFieldsTitle }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: root.controller.footerFields
                    ChipButton {
                        required property string modelData
                        required property int index
                        text: modelData
                        onTapped: root.controller.insertFooterField(index)
                    }
                }
            }
            Divider { Layout.fillWidth: true }
            SectionTitle { text: root.controller.bodyLinesTitle }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: root.controller.quickInserts
                    ChipButton {
                        required property var modelData
                        required property int index
                        text: modelData.text
                        icon: modelData.icon
                        onTapped: root.controller.insertQuick(index)
                    }
                }
            }
            Divider { Layout.fillWidth: true }
            SectionTitle { text: root.controller.areaTitle }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: root.controller.areaChips
                    ChipButton {
                        required property var modelData
                        required property int index
                        text: modelData.text
                        icon: modelData.icon
                        onTapped: root.controller.addAreaChip(index)
                    }
                }
            }
            Repeater {
                model: root.controller.areaTiles
                Rectangle {
                    id: tile
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 40
                    radius: 6
                    color: tile.modelData.selected ? Theme.tintStrong(Theme.orange)
                                                   : Theme.transparent
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.controller.selectArea(tile.modelData.isHeader, tile.modelData.index)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        spacing: 6
                        KdsIcon { name: tile.modelData.icon; size: 18; color: Theme.grey }
                        Label {
                            Layout.fillWidth: true
                            text: tile.modelData.text
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: Theme.textBody
                        }
                        ToolButton {
                            contentItem: KdsIcon { name: "delete"; size: 18; color: Theme.red }
                            background: Item {}
                            onClicked: root.controller.deleteAreaElement(tile.modelData.isHeader, tile.modelData.index)
                        }
                    }
                }
            }
        }
    }

    component NarrowLibrary: Item {
        id: narrowLibrary
        clip: true
        Rectangle {
            id: strip
            width: parent.width
            height: 40
            color: Theme.chipBackground
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                Label {
                    Layout.fillWidth: true
                    text: root.controller.libraryTitle
                    font.bold: true
                    elide: Text.ElideRight
                    color: Theme.textStrong
                }
                ToolButton {
                    objectName: "libraryToggle"
                    contentItem: Row {
                        spacing: 2
                        KdsIcon {
                            name: root.controller.libraryExpanded ? "expand_less" : "expand_more"
                            size: 20
                            color: Theme.primary
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.controller.libraryToggleText
                            color: Theme.primary
                        }
                    }
                    background: Item {}
                    onClicked: root.controller.toggleLibrary()
                }
            }
        }
        LibraryPane {
            anchors.top: strip.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            showHeader: false
        }
        Rectangle {
            visible: !root.controller.libraryExpanded
            anchors.bottom: parent.bottom
            width: parent.width
            height: 20
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.whiteFade }
                GradientStop { position: 1; color: Theme.white }
            }
        }
    }

    component PreviewPane: Rectangle {
        id: pane
        property bool backgroundAction: false
        color: Theme.chipBackground
        clip: true
        MouseArea {
            anchors.fill: parent
            enabled: pane.backgroundAction
            onClicked: root.controller.previewPrint()
        }
        Flickable {
            anchors.fill: parent
            contentHeight: livePreview.implicitHeight * livePreview.scale + 32
            clip: true
            TemplatePreview {
                id: livePreview
                objectName: "livePreview"
                lines: root.controller.previewLines
                paperWidth: root.controller.paperWidth
                interactive: true
                width: implicitWidth
                height: implicitHeight
                scale: Math.min(1, (pane.width - 32) / implicitWidth)
                transformOrigin: Item.Top
                x: (pane.width - width) / 2
                y: 16
                onLineTapped: (sourceIndex, area) => root.controller.tapPreview(sourceIndex, area)
            }
        }
        Rectangle {
            visible: pane.backgroundAction
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: badgeRow.implicitWidth + 16
            height: 26
            radius: 13
            color: Theme.captionBadge
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 4
                KdsIcon { name: "zoom_in"; size: 16; color: Theme.white }
                Label { text: root.controller.previewText; color: Theme.white; font.pixelSize: 12 }
            }
        }
    }

    component Segments: Row {
        id: segments
        property var options: []
        property int current: 0
        signal chosen(int index)
        spacing: 4
        Repeater {
            model: segments.options
            Button {
                id: segment
                required property var modelData
                required property int index
                width: Math.max(implicitWidth, (segments.width - 4 * (segments.options.length - 1)) / segments.options.length)
                height: 40
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        KdsIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: segment.modelData.icon !== ""
                            name: segment.modelData.icon
                            size: 16
                            color: segment.index === segments.current ? Theme.white : Theme.textBody
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            color: segment.index === segments.current ? Theme.white : Theme.textBody
                        }
                    }
                }
                background: Rectangle {
                    radius: 6
                    color: segment.index === segments.current ? Theme.orange : Theme.white
                    border.color: Theme.divider
                }
                onClicked: segments.chosen(segment.index)
            }
        }
    }

    component PanelLabel: Label {
        font.bold: true
        color: Theme.textStrong
        bottomPadding: 8
    }

    component PropertyPane: Item {
        id: propertyPane
        property real maxContentWidth: 100000
        readonly property TemplatePropertyPanel panel: root.controller.panel
        readonly property bool twoCol: content.width >= 560 && root.controller.panelKind === "line"

        Label {
            visible: root.controller.panelKind === "none"
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.controller.selectHint
            color: Theme.grey
        }
        Flickable {
            visible: root.controller.panelKind !== "none"
            anchors.fill: parent
            contentHeight: content.implicitHeight + 32
            clip: true
            ColumnLayout {
                id: content
                width: Math.min(propertyPane.width - 32, propertyPane.maxContentWidth)
                x: (propertyPane.width - width) / 2
                y: 16
                spacing: 12

                Label {
                    objectName: "panelTitle"
                    text: propertyPane.panel?.title ?? ""
                    color: Theme.orange
                    font.pixelSize: 18
                    font.bold: true
                }
                Label { text: propertyPane.panel?.subtitle ?? ""; color: Theme.grey; font.pixelSize: 12 }

                Label {
                    visible: (propertyPane.panel?.description ?? "") !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: propertyPane.panel?.description ?? ""
                    color: Theme.grey
                }
                ColumnLayout {
                    visible: propertyPane.panel?.hasField ?? false
                    Layout.fillWidth: true
                    spacing: 0
                    PanelLabel { text: propertyPane.panel?.fieldCaption ?? "" }
                    TextField {
                        objectName: "propertyText"
                        Layout.fillWidth: true
                        text: propertyPane.panel?.fieldText ?? ""
                        placeholderText: propertyPane.panel?.fieldHint ?? ""
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 10
                        bottomPadding: 10
                        onTextEdited: root.controller.setFieldText(text)
                    }
                }

                // The dish rows' own sizes and switches.
                ColumnLayout {
                    visible: (propertyPane.panel?.type ?? "") === "itemRow" && root.controller.panelKind === "line"
                    Layout.fillWidth: true
                    spacing: 12
                    PanelLabel { text: propertyPane.panel?.attrCaption ?? "" }
                    Segments {
                        Layout.fillWidth: true
                        options: root.controller.fontOptions
                        current: propertyPane.panel?.attrFont ?? 0
                        onChosen: index => root.controller.setAttrFont(index)
                    }
                    PanelLabel { text: propertyPane.panel?.addCaption ?? "" }
                    Segments {
                        Layout.fillWidth: true
                        options: root.controller.fontOptions
                        current: propertyPane.panel?.addFont ?? 0
                        onChosen: index => root.controller.setAddFont(index)
                    }
                    PanelLabel { text: propertyPane.panel?.remarkCaption ?? "" }
                    Segments {
                        Layout.fillWidth: true
                        options: root.controller.fontOptions
                        current: propertyPane.panel?.remarkFont ?? 0
                        onChosen: index => root.controller.setRemarkFont(index)
                    }
                    Switch {
                        text: propertyPane.panel?.showRemarkCaption ?? ""
                        checked: propertyPane.panel?.showRemark ?? false
                        onToggled: root.controller.setShowRemark(checked)
                    }
                    Switch {
                        text: propertyPane.panel?.showPriceCaption ?? ""
                        checked: propertyPane.panel?.showPrice ?? false
                        onToggled: root.controller.setShowPrice(checked)
                    }
                }

                // A picture element: the picture, upload and clear, and the print width.
                ColumnLayout {
                    visible: propertyPane.panel?.isImage ?? false
                    Layout.fillWidth: true
                    spacing: 8
                    PanelLabel { text: propertyPane.panel?.imageCaption ?? "" }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 100
                        radius: 6
                        color: Theme.chipBackground
                        border.color: Theme.divider
                        Image {
                            anchors.fill: parent
                            anchors.margins: 4
                            visible: propertyPane.panel?.hasImage ?? false
                            source: (propertyPane.panel?.hasImage ?? false) ? propertyPane.panel?.imageSource : ""
                            fillMode: Image.PreserveAspectFit
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: !(propertyPane.panel?.hasImage ?? false)
                            text: propertyPane.panel?.noImageText ?? ""
                            color: Theme.grey
                        }
                    }
                    Row {
                        spacing: 8
                        KdsButton {
                            objectName: "uploadImage"
                            text: propertyPane.panel?.uploadText ?? ""
                            onClicked: imagePicker.open()
                        }
                        KdsButton {
                            visible: propertyPane.panel?.hasImage ?? false
                            style: "danger"
                            text: propertyPane.panel?.clearText ?? ""
                            onClicked: root.controller.clearImage()
                        }
                    }
                    PanelLabel { text: propertyPane.panel?.widthCaption ?? "" }
                    TextField {
                        objectName: "imageWidth"
                        Layout.fillWidth: true
                        text: propertyPane.panel?.widthText ?? ""
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextEdited: root.controller.setWidthText(text)
                    }
                }

                // The style block: alignment and font side by side when there is room, then bold.
                GridLayout {
                    Layout.fillWidth: true
                    columns: propertyPane.twoCol ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 0
                        PanelLabel { text: root.controller.alignCaption }
                        Segments {
                            Layout.fillWidth: true
                            options: root.controller.alignOptions
                            current: propertyPane.panel?.align ?? 0
                            onChosen: index => root.controller.setAlign(index)
                        }
                    }
                    ColumnLayout {
                        visible: propertyPane.panel?.hasFont ?? false
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 0
                        PanelLabel { text: root.controller.fontCaption }
                        Segments {
                            Layout.fillWidth: true
                            options: root.controller.fontOptions
                            current: propertyPane.panel?.fontSize ?? 0
                            onChosen: index => root.controller.setFontSize(index)
                        }
                    }
                }
                Switch {
                    visible: propertyPane.panel?.hasBold ?? false
                    text: root.controller.boldCaption
                    checked: propertyPane.panel?.bold ?? false
                    onToggled: root.controller.setBold(checked)
                }

                Divider { Layout.fillWidth: true }
                RowLayout {
                    Layout.fillWidth: true
                    ToolButton {
                        objectName: "moveUp"
                        Layout.fillWidth: true
                        enabled: propertyPane.panel?.canMoveUp ?? false
                        contentItem: KdsIcon { name: "arrow_upward"; color: parent.enabled ? Theme.textBody : Theme.divider }
                        ToolTip.visible: hovered
                        ToolTip.text: root.controller.moveUpTip
                        onClicked: root.controller.moveUp()
                    }
                    ToolButton {
                        objectName: "moveDown"
                        Layout.fillWidth: true
                        enabled: propertyPane.panel?.canMoveDown ?? false
                        contentItem: KdsIcon { name: "arrow_downward"; color: parent.enabled ? Theme.textBody : Theme.divider }
                        ToolTip.visible: hovered
                        ToolTip.text: root.controller.moveDownTip
                        onClicked: root.controller.moveDown()
                    }
                    ToolButton {
                        objectName: "deleteSelected"
                        Layout.fillWidth: true
                        contentItem: KdsIcon { name: "delete"; color: Theme.red }
                        ToolTip.visible: hovered
                        ToolTip.text: root.controller.deleteTip
                        onClicked: root.controller.deleteSelected()
                    }
                }
            }
        }
    }
}
