import QtQuick 2.2
import "NumberTyping.js" as NumberTyping

// The value bubble above a slider knob; its text field edits the value.
Item {
    id: balloon
    property alias text: input.text
    property alias inputMask: input.inputMask
    property double minValue: 0
    property double maxValue: 255
    property double value: 0
    property int decimals: 4
    property double old_value: 0
    property bool hidden: false
    property double incriment: 1
    // Return found no number in the text: it stays, marked, until the next key.
    property bool refused: false

    signal editingFinished(double v)

    width: input.contentWidth + 10
    height: 18
    opacity: 0
    visible: false
    state: "HIDDEN"

    function validateValue(v) {
        var n = typeof v === "number" ? v : NumberTyping.read(v)
        if (isNaN(n))
            n = old_value
        n = Math.round(n * 1000) / 1000
        return Math.min(maxValue, Math.max(minValue, n))
    }
    function format(v) {
        return validateValue(v).toLocaleString(Qt.locale("us_US"), 'g', 4)
    }
    onValueChanged: if (state !== "OFF") input.text = format(value)
    onStateChanged: if (state === "OFF") input.text = "off"; else if (state !== "EDITED") input.text = format(value)

    function show() {
        hideTimer.stop()
        showTimer.restart()
    }
    function hide() {
        showTimer.stop()
        hideTimer.restart()
    }
    function startEdit() {
        old_value = value
        state = "EDITED"
        input.enabled = true
        input.selectAll()
        input.forceActiveFocus()
    }
    function finishEdit(notify) {
        refused = false
        value = validateValue(input.text)
        input.text = format(value)
        input.deselect()
        input.focus = false
        input.enabled = false
        state = hidden ? "HIDDEN" : "SHOWN"
        if (notify)
            editingFinished(value)
    }
    function incValue(i) { input.text = format(validateValue(input.text) + i) }
    function decValue(i) { input.text = format(validateValue(input.text) - i) }

    Canvas {
        id: shape
        anchors.fill: parent
        property real ratio: typeof devicePixelRatio === "undefined" ? 1 : devicePixelRatio
        canvasSize: Qt.size(width * ratio, height * ratio)
        onWidthChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.scale(ratio, ratio)
            var w = width, h = height - 4, r = 3, c = 2
            ctx.fillStyle = "#D0969cac"
            ctx.beginPath()
            ctx.moveTo(r, 0)
            ctx.lineTo(w - r, 0)
            ctx.bezierCurveTo(w - r + c, 0, w, r - c, w, r)
            ctx.lineTo(w, h - r)
            ctx.bezierCurveTo(w, h - r + c, w - r + c, h, w - r, h)
            ctx.lineTo(w / 2 + 4, h)
            ctx.lineTo(w / 2, height)
            ctx.lineTo(w / 2 - 4, h)
            ctx.lineTo(r, h)
            ctx.bezierCurveTo(r - c, h, 0, h - r + c, 0, h - r)
            ctx.lineTo(0, r)
            ctx.bezierCurveTo(0, r - c, r - c, 0, r, 0)
            ctx.closePath()
            ctx.fill()
        }
    }
    TextInput {
        id: input
        x: 5
        y: 1
        enabled: false
        color: balloon.refused ? NumberTyping.refusalColor : "#222222"
        selectionColor: "#656565"
        font.pixelSize: 10
        selectByMouse: true
        validator: DoubleValidator { bottom: balloon.minValue; top: balloon.maxValue; decimals: balloon.decimals }
        Keys.onPressed: {
            if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                event.accepted = true
                if (balloon.state === "EDITED" && isNaN(NumberTyping.read(input.text))) {
                    balloon.refused = true
                    input.selectAll()
                    return
                }
                balloon.finishEdit(true)
                return
            }
            balloon.refused = false
            if (balloon.state === "OFF") {
                event.accepted = true
                return
            }
            var step = (event.modifiers & Qt.ShiftModifier) ? 10 * balloon.incriment : balloon.incriment
            if (event.key === Qt.Key_Escape) {
                input.text = balloon.format(balloon.old_value)
                balloon.finishEdit(false)
                event.accepted = true
            } else if (event.key === Qt.Key_Up) {
                balloon.incValue(step)
                event.accepted = true
            } else if (event.key === Qt.Key_Down) {
                balloon.decValue(step)
                event.accepted = true
            }
        }
    }
    Timer {
        id: showTimer
        interval: 100
        onTriggered: {
            balloon.visible = true
            if (balloon.state === "HIDDEN")
                balloon.state = "SHOWN"
        }
    }
    Timer {
        id: hideTimer
        interval: 100
        onTriggered: if (balloon.state === "SHOWN") balloon.state = "HIDDEN"
    }
    states: [
        State { name: "HIDDEN"; PropertyChanges { target: balloon; opacity: 0 } },
        State { name: "SHOWN"; PropertyChanges { target: balloon; opacity: 1 } },
        State { name: "EDITED"; PropertyChanges { target: balloon; opacity: 1; visible: true } },
        State { name: "OFF"; PropertyChanges { target: balloon; opacity: 1 } }
    ]
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.InOutQuad }
    }
}
