import QtQuick 2.2

// The knob of a picture-driven slider. Its parent is the track: the knob moves
// between minPos and maxPos and maps that span linearly onto minValue … maxValue.
Item {
    id: button
    property double offValue: 0
    property bool offEnabled: false
    property bool isOff: false
    property double minValue: 0
    property double maxValue: 100
    property int decimals: 0
    property alias minBalloonValue: balloon.minValue
    property alias maxBalloonValue: balloon.maxValue
    property double value: 0
    property double old_value: -1
    property int buttonAnchor: 5
    property int minPos: buttonAnchor
    property int maxPos: (parent ? parent.width : 0) - buttonAnchor - width
    property double currentValue: 0
    property bool hovered: false
    property alias balloon: balloon

    signal editStarted(double v)
    signal editFinished(double v)
    signal offChanged(bool off)

    width: 16
    height: 16
    state: "BLACK_CUP"

    // Snapping to the off position reaches this far, in pixels.
    readonly property int offSnap: 10

    function validateValue(v) {
        var n = Number(v)
        if (v === "" || v === null || v === undefined || isNaN(n))
            n = old_value
        return Math.min(maxValue, Math.max(minValue, n))
    }
    function getButtonPos(v) {
        if (maxValue === minValue)
            return minPos
        return minPos + (maxPos - minPos) * (validateValue(v) - minValue) / (maxValue - minValue)
    }
    function getValue(pos) {
        var p = Math.pow(10, decimals)
        var span = maxPos - minPos
        var v = span === 0 ? minValue : minValue + (maxValue - minValue) * (pos - minPos) / span
        return Math.round(p * v) / p
    }
    function updateButtonPos() {
        x = getButtonPos(value)
    }
    function checkOff() {
        if (offEnabled && value === offValue) {
            isOff = true
            offChanged(true)
            balloon.text = "off"
        } else {
            isOff = false
            offChanged(false)
        }
    }
    function nearOff() {
        return offEnabled && Math.abs(x - getButtonPos(offValue)) < offSnap
    }

    onValueChanged: {
        if (value === old_value)
            return
        updateButtonPos()
        balloon.value = value
        old_value = value
        checkOff()
    }
    onMinPosChanged: updateButtonPos()
    onMaxPosChanged: updateButtonPos()
    onMinValueChanged: updateButtonPos()
    onMaxValueChanged: updateButtonPos()
    onOffEnabledChanged: checkOff()
    onOffValueChanged: checkOff()
    Component.onCompleted: updateButtonPos()

    Balloon {
        id: balloon
        y: -20
        x: (button.width - width) / 2
        minValue: button.minValue
        maxValue: button.maxValue
        decimals: Math.max(button.decimals, 0)
        hidden: true
        onEditingFinished: {
            button.value = v
            button.updateButtonPos()
            button.editFinished(button.getValue(button.x))
        }
    }

    Canvas {
        id: face
        anchors.fill: parent
        property real ratio: typeof devicePixelRatio === "undefined" ? 1 : devicePixelRatio
        canvasSize: Qt.size(16 * ratio, 16 * ratio)
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.scale(ratio, ratio)
            var g = ctx.createLinearGradient(0, 1.5, 0, 14.5)
            g.addColorStop(0, "rgba(255, 255, 255, 1)")
            g.addColorStop(1, button.hovered ? "rgba(211, 209, 209, 1)" : "rgba(191, 189, 189, 1)")
            ctx.fillStyle = g
            ctx.beginPath()
            ctx.ellipse(1.5, 1.5, 13, 13)
            ctx.fill()
            var white = button.hovered ? "white" : "rgba(245, 245, 245, 1)"
            if (button.state === "BLACK_CUP") {
                ctx.fillStyle = "black"
                ctx.beginPath()
                ctx.ellipse(5, 5, 6, 6)
                ctx.fill()
                return
            }
            ctx.fillStyle = white
            ctx.beginPath()
            ctx.ellipse(5, 5, 6, 6)
            ctx.fill()
            ctx.fillStyle = "black"
            if (button.state === "BW_CUP" || button.state === "WB_CUP") {
                ctx.beginPath()
                ctx.moveTo(8, 8)
                if (button.state === "BW_CUP")
                    ctx.arc(8, 8, 3, Math.PI / 2, 3 * Math.PI / 2, false)
                else
                    ctx.arc(8, 8, 3, -Math.PI / 2, Math.PI / 2, false)
                ctx.closePath()
                ctx.fill()
            }
            ctx.strokeStyle = "black"
            ctx.lineWidth = 1
            ctx.beginPath()
            ctx.ellipse(5, 5, 6, 6)
            ctx.stroke()
        }
    }
    onStateChanged: face.requestPaint()
    onHoveredChanged: face.requestPaint()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        property real pressX: 0
        property real startX: 0
        property bool moved: false
        onEntered: { button.hovered = true; balloon.show() }
        onExited: {
            button.hovered = false
            if (!pressed)
                balloon.hide()
        }
        onPressed: {
            pressX = mapToItem(button.parent, mouse.x, mouse.y).x
            startX = button.x
            moved = false
            button.currentValue = button.value
            button.editStarted(button.getValue(button.x))
        }
        onPositionChanged: {
            if (!pressed)
                return
            moved = true
            var px = mapToItem(button.parent, mouse.x, mouse.y).x
            button.x = Math.min(button.maxPos, Math.max(button.minPos, startX + px - pressX))
            var v = button.getValue(button.x)
            if (button.offEnabled && button.value === button.offValue && button.nearOff())
                return
            if (v !== button.currentValue) {
                button.currentValue = v
                button.value = v
            }
        }
        onPressAndHold: if (button.nearOff()) button.value = button.offValue
        onReleased: {
            // A knob held at the off value goes back to the off position.
            button.updateButtonPos()
            if (moved) {
                button.editFinished(button.value)
            } else if (containsMouse) {
                balloon.startEdit()
            }
            if (!containsMouse)
                balloon.hide()
            moved = false
        }
    }
}
