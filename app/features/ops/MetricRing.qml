import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Kds

// A ring filled to progress (0 to 1) in its tone, on a track of the tone, with a text in its centre.
Item {
    id: ring
    property real progress: 0
    property color tone: Theme.primary
    property string text
    readonly property real stroke: 7
    readonly property real radius: Math.min(width, height) / 2 - ring.stroke / 2

    implicitWidth: 72
    implicitHeight: 72

    Shape {
        antialiasing: true
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.tint(ring.tone)
            strokeWidth: ring.stroke
            fillColor: Theme.transparent
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.tone
            strokeWidth: ring.stroke
            fillColor: Theme.transparent
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, ring.progress))
            }
        }
    }
    Label {
        anchors.centerIn: parent
        text: ring.text
        color: Theme.textStrong
        font.pixelSize: 14
        font.bold: true
    }
}
