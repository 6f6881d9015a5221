import QtQuick 2.2

Item {
    id: expand
    objectName: "expandButton"
    property bool hovered: false
    signal expand()

    width: 7
    height: 7
    opacity: hovered ? 1 : 0.5
    onHoveredChanged: face.requestPaint()

    Canvas {
        id: face
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = "#FFBBBBBB"
            ctx.fillStyle = "#FFBBBBBB"
            ctx.lineWidth = 1.5
            if (expand.hovered) {
                ctx.beginPath()
                ctx.moveTo(3.5, 0)
                ctx.lineTo(3.5, 7)
                ctx.moveTo(0, 3.5)
                ctx.lineTo(7, 3.5)
                ctx.stroke()
            } else {
                ctx.beginPath()
                ctx.arc(3.5, 3.5, 2, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: expand.hovered = true
        onExited: expand.hovered = false
        onClicked: expand.expand()
    }
}
