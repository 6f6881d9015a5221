import QtQuick 2.2

Rectangle {
    id: apply
    objectName: "buttonApply"
    signal changesApply()

    width: 18
    height: 18
    radius: 9
    color: "#3a3c49"
    opacity: area.containsMouse ? 1 : 0.8

    Canvas {
        width: 16
        height: 16
        anchors.centerIn: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "white"
            ctx.beginPath()
            ctx.arc(8, 8, 6.61, 0, 2 * Math.PI)
            ctx.fill()
            ctx.strokeStyle = "#3a3c49"
            ctx.lineWidth = 1.5
            ctx.beginPath()
            ctx.moveTo(3.83, 7.98)
            ctx.lineTo(7.05, 8.92)
            ctx.lineTo(10.06, 5.17)
            ctx.stroke()
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: apply.color = "#1a1b26"
        onReleased: apply.color = "#3a3c49"
        onClicked: apply.changesApply()
    }
}
