pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kds

// The body of an order or table card: its rows scroll, but only whole rows show. A scroll rests on a row's
// top, a row that the body's edge cuts stays hidden until it is scrolled into view (each row binds its
// opacity to shows()), and a sign at the foot counts the rows below the last whole one.
Item {
    id: body
    property alias model: lines.model
    property alias delegate: lines.delegate
    property alias spacing: lines.spacing
    property alias reuseItems: lines.reuseItems
    readonly property alias count: lines.count
    readonly property alias hiddenBelow: lines.hiddenBelow
    // The height of every row, when all rows have the same (0: rows of any height). The view is then as high
    // as the whole rows that fit, and makes no row for the strip below them, where a row would be cut and so
    // never shown; the body's foot and its sign stay where they are.
    property real rowHeight: 0

    // Whether a row lies whole within the body (a pixel of slack for rounding).
    function shows(row: Item): bool {
        return row.y >= lines.contentY - 1 && row.y + row.height <= lines.contentY + lines.height + 1
    }

    ListView {
        id: lines
        objectName: "cardLines"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        // Whole rows only, when at least one fits.
        readonly property int wholeRows: body.rowHeight > 0
            ? Math.floor((body.height + lines.spacing) / (body.rowHeight + lines.spacing)) : 0
        height: lines.wholeRows > 0 ? lines.wholeRows * (body.rowHeight + lines.spacing) - lines.spacing : body.height
        // Nor a row whose top lies on the view's foot (a view makes the rows it touches).
        displayMarginEnd: lines.wholeRows > 0 ? -1 : 0
        clip: true
        // Rows below the last whole one shown: the sign counts them. Counted once the view has placed its rows
        // for a change (a binding would run before it does, and rows of one fixed height leave nothing that
        // changes afterwards).
        property int hiddenBelow: 0
        function countHidden() {
            if (lines.contentHeight <= lines.height + 1) {
                lines.hiddenBelow = 0;
                return;
            }
            const bottom = lines.contentY + lines.height;
            // The bottom edge may fall in the gap between two rows.
            let last = lines.indexAt(1, bottom - 1);
            if (last < 0)
                last = lines.indexAt(1, bottom - 1 - lines.spacing);
            const row = last < 0 ? null : lines.itemAtIndex(last);
            const whole = row !== null && row.y + row.height <= bottom + 1;
            lines.hiddenBelow = last < 0 ? 0 : lines.count - last - (whole ? 1 : 0);
        }
        onCountChanged: recount.restart()
        onHeightChanged: recount.restart()
        onContentHeightChanged: recount.restart()
        onContentYChanged: recount.restart()
        Timer {
            id: recount
            interval: 0
            onTriggered: lines.countHidden()
        }
        snapMode: ListView.SnapToItem
        // Rows below the body are only counted by the sign until a scroll brings them: none made ahead.
        cacheBuffer: 0
    }
    // A sign over the body's foot while rows lie below it (a scroll brings them up).
    Rectangle {
        objectName: "moreRowsSign"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: lines.hiddenBelow > 0
        implicitWidth: moreRow.implicitWidth + 8
        implicitHeight: moreRow.implicitHeight + 2
        radius: height / 2
        color: Theme.blueGrey
        Row {
            id: moreRow
            anchors.centerIn: parent
            KdsIcon { name: "expand_more"; size: 16; color: Theme.white }
            Text {
                objectName: "moreRowsCount"
                anchors.verticalCenter: parent.verticalCenter
                text: "+" + body.hiddenBelow
                color: Theme.white
                font.pixelSize: 12
                font.bold: true
            }
        }
    }
}
