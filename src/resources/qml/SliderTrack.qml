import QtQuick 2.2

// The track of a page slider, fully rounded, with an optional centre line
// (single-range sliders) or middle bar (two-part sliders).
Rectangle {
    id: track
    property color lineColor: "#444751"
    property bool centreLine: false
    property bool middleBar: false

    height: 24
    radius: height / 2
    color: "#3a3d48"
    Rectangle {
        visible: track.centreLine
        x: track.height / 2
        width: track.width - track.height
        height: 2
        anchors.verticalCenter: parent.verticalCenter
        color: track.lineColor
    }
    Rectangle {
        visible: track.middleBar
        width: 6
        height: track.height
        x: (track.width - width) / 2
        color: track.lineColor
    }
}
