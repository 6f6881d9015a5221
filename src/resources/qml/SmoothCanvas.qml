import QtQuick 2.2

// A wavy line whose waves grow wider to the right: the picture of smoothing.
Canvas {
    id: wave
    property color lineColor: "black"
    property real ratio: typeof devicePixelRatio === "undefined" ? 1 : devicePixelRatio

    canvasSize: Qt.size(width * ratio, height * ratio)
    onLineColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var w = width * ratio
        var m = height * ratio / 2
        var a = 4 * ratio
        var s = 8 * ratio
        var n = w / s
        ctx.strokeStyle = lineColor
        ctx.lineWidth = 2 * ratio
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        ctx.moveTo(1.5 * s, m)
        var sigma = 1
        for (var i = 2; i < n - 1; ++i) {
            if (i === 2)
                ctx.lineTo(2 * s, m + a)
            else
                ctx.bezierCurveTo((i - 1) * s + 0.8 * s * (i - 2) / n, m - sigma * a,
                                  i * s - 0.8 * s * (i - 1) / n, m + sigma * a,
                                  i * s, m + sigma * a)
            sigma = -sigma
        }
        ctx.stroke()
    }
}
