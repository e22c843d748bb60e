pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kds

// Rendered ticket lines at paper scale: paperWidth x 3.6 pixels wide at most, white, as tall as its lines.
// Highlighted lines (the editor's selection) have a border and a tint of the theme colour; a tap on a
// line reports its source index and area when the preview is interactive.
Rectangle {
    id: preview
    property var lines: []
    property int paperWidth: 80
    property bool interactive: false
    signal lineTapped(int sourceIndex, int area)

    implicitWidth: preview.paperWidth * 3.6
    implicitHeight: column.implicitHeight + 16
    color: Theme.white
    border.color: Theme.divider
    border.width: 1

    Column {
        id: column
        x: 8
        y: 8
        width: preview.width - 16
        spacing: 2

        Repeater {
            model: preview.lines
            Item {
                id: line
                required property var modelData
                width: column.width
                // Room above and below the text for the selection's frame (2 pixels, and one clear of the text).
                implicitHeight: content.implicitHeight + 6
                readonly property bool highlighted: line.modelData.highlighted === true

                // The selection's frame lies around the line, in its room above and below and in the paper's
                // margin (8 pixels) beside it, so that it never covers the line's text.
                Rectangle {
                    objectName: "previewHighlight"
                    visible: line.highlighted
                    anchors.fill: parent
                    anchors.leftMargin: -3
                    anchors.rightMargin: -3
                    radius: 4
                    color: Theme.tintFaint(Theme.primary)
                    border.width: 2
                    border.color: Theme.primary
                }

                Item {
                    id: content
                    objectName: "previewLineContent"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: line.modelData.kind === "image" ? picture.height
                                  : textRow.visible ? textRow.implicitHeight : plain.implicitHeight

                    Image {
                        id: picture
                        visible: line.modelData.kind === "image" && !line.modelData.broken
                        width: content.width * line.modelData.widthShare
                        height: picture.visible ? picture.width * line.modelData.aspect : 0
                        source: picture.visible ? line.modelData.imageSource : ""
                        fillMode: Image.PreserveAspectFit
                    }
                    Rectangle {
                        visible: line.modelData.kind === "image" && line.modelData.broken
                        width: 24
                        height: 24
                        color: Theme.chipBackground
                        KdsIcon { anchors.centerIn: parent; name: "broken_image"; size: 18; color: Theme.grey }
                    }
                    RowLayout {
                        id: textRow
                        visible: line.modelData.kind === "itemHeader" || line.modelData.kind === "itemRow"
                        width: content.width
                        spacing: 0
                        Text {
                            Layout.fillWidth: true
                            text: line.modelData.left
                            elide: Text.ElideRight
                            font.family: "monospace"
                            font.pixelSize: line.modelData.pixelSize
                            font.bold: line.modelData.bold
                            color: Theme.black
                        }
                        Text {
                            text: line.modelData.right
                            horizontalAlignment: Text.AlignRight
                            font.family: "monospace"
                            font.pixelSize: line.modelData.pixelSize
                            font.bold: line.modelData.bold
                            color: Theme.black
                        }
                    }
                    Text {
                        id: plain
                        visible: line.modelData.kind === "text" || line.modelData.kind === "separator"
                        width: content.width
                        text: line.modelData.content
                        clip: line.modelData.kind === "separator"
                        wrapMode: line.modelData.kind === "separator" ? Text.NoWrap : Text.WrapAnywhere
                        horizontalAlignment: line.modelData.align === 1 ? Text.AlignHCenter
                                           : line.modelData.align === 2 ? Text.AlignRight : Text.AlignLeft
                        font.family: "monospace"
                        font.pixelSize: line.modelData.pixelSize
                        font.bold: line.modelData.bold
                        color: Theme.black
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: preview.interactive
                    onClicked: preview.lineTapped(line.modelData.sourceIndex, line.modelData.area)
                }
            }
        }
    }
}
