import QtQuick 2.2
import "NumberTyping.js" as NumberTyping

// The value bubble above a slider knob; its text field edits the value. It
// shows every key typed; Return on a text it cannot take (no number, or one
// outside its range) keeps the text, marked, with a tip naming the range,
// until it is put right or Escape gives the value back (NumberTyping.js).
Item {
    id: balloon
    property alias text: input.text
    property alias textInput: input
    property alias inputMask: input.inputMask
    property double minValue: 0
    property double maxValue: 255
    property double value: 0
    property int decimals: 4
    property double old_value: 0
    property bool hidden: false
    property double incriment: 1
    // Return refused the text: it stays, marked, until the next key.
    property bool refused: false
    // The text as the edit began: Return on it untouched ("off" included)
    // finishes without judging it.
    property string startText: ""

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
        startText = input.text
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
            // A refused text turns the whole bubble the refusal's colour,
            // seen even round an emptied text.
            ctx.fillStyle = balloon.refused ? NumberTyping.refusalColor : "#D0969cac"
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
        color: "#222222"
        selectionColor: "#656565"
        font.pixelSize: 10
        selectByMouse: true
        Keys.onPressed: {
            if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                event.accepted = true
                if (balloon.state === "EDITED" && input.text !== balloon.startText
                        && isNaN(NumberTyping.take(input.text, balloon.minValue, balloon.maxValue))) {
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
    ToolTip {
        id: tip
        y: -20
        keepSeen: true
        text: NumberTyping.refusalText(balloon.minValue, balloon.maxValue, "")
    }
    onRefusedChanged: {
        shape.requestPaint()
        if (refused)
            tip.show()
        else
            tip.hide()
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
