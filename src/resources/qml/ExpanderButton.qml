import QtQuick 2.2

Item {
    id: expander
    signal closed()
    signal opened()

    width: 20
    height: 40
    state: "CLOSED"
    onStateChanged: face.requestPaint()

    Canvas {
        id: face
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (expander.state === "DISABLED")
                return
            var d = 5
            ctx.fillStyle = "gray"
            ctx.beginPath()
            if (expander.state === "CLOSED") {
                ctx.moveTo(d, 3 * d)
                ctx.lineTo(2 * d, 4 * d)
                ctx.lineTo(d, 5 * d)
            } else {
                ctx.moveTo(d, 3.5 * d)
                ctx.lineTo(3 * d, 3.5 * d)
                ctx.lineTo(2 * d, 4.5 * d)
            }
            ctx.closePath()
            ctx.fill()
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (expander.state === "OPENED") {
                expander.state = "CLOSED"
                expander.closed()
            } else if (expander.state === "CLOSED") {
                expander.state = "OPENED"
                expander.opened()
            }
        }
    }
    states: [ State { name: "CLOSED" }, State { name: "OPENED" }, State { name: "DISABLED" } ]
}
