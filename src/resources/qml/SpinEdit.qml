import QtQuick 2.2
import com.orvane.DataServer 1.0
import "Global.js" as Global
import "NumberTyping.js" as NumberTyping

// A numeric field with spin arrows. It tells the bridge when typing starts and
// ends, so that the canvas leaves its tool keys alone meanwhile. It shows
// every key typed; a text it cannot take (no number, or one outside its
// range) is refused where it stands, marked and named in the tip
// (NumberTyping.js), and nothing is applied until it is put right or Escape
// gives the value back.
Item {
    id: spin
    property string inputMask: ""
    property string toolTipText: ""
    property string suffix: ""
    property double incriment: 1
    property double minValue: -100
    property double maxValue: 100
    // Decimal places the field shows; 0 shows the value as it is.
    property double decimals: 0
    property double value: -1
    property double old_value: -1
    property bool was_changed: false
    property int init_width: -1
    // EditingStarted went to the bridge and its EditingFinished is still owed.
    property bool editingAnnounced: false
    property alias text: input.text
    property alias textInput: input
    // The typed text was refused: the field is marked until the next key.
    property bool refused: false

    signal editingFinished()
    signal editingStarted()
    signal editEnterPressed()

    width: 52
    height: 25
    state: "PASSIVE"

    function validateValue(v) {
        var n = typeof v === "number" ? v : NumberTyping.read(v)
        if (isNaN(n))
            n = old_value
        n = Math.min(maxValue, Math.max(minValue, n))
        return Math.floor((n + 0.0001) * 1000) / 1000
    }
    // Display rounding to `decimals` places, half away from zero; the product
    // is cleaned of binary noise first (12.345 × 100 is 1234.4999…).
    function displayText(v) {
        var n = validateValue(v)
        if (decimals > 0) {
            var p = Math.pow(10, Math.floor(decimals))
            var scaled = Number((Math.abs(n) * p).toPrecision(12))
            n = (n < 0 ? -1 : 1) * Math.round(scaled) / p
        }
        return fitMask(String(n))
    }
    // A mask with a decimal point puts its point after the whole part
    // whatever the text: a whole number would read "1." followed by blanks.
    // It keeps one decimal, so the field reads "1.0".
    function fitMask(t) {
        var mask = NumberTyping.maskOf(spin.inputMask)
        var point = mask.indexOf(".")
        if (point < 0 || point === mask.length - 1 || t.indexOf(".") >= 0 || !/^-?[0-9]+$/.test(t))
            return t
        return t + ".0"
    }
    function showValue() {
        refused = false
        input.text = displayText(value)
        shownValue = input.text
    }
    // The text as last shown: an edit that leaves it untouched writes the
    // value back unrounded.
    property string shownValue: ""

    onValueChanged: {
        if (!was_changed)
            old_value = value
        showValue()
    }
    onDecimalsChanged: showValue()
    // The refusal's tip goes with it.
    onRefusedChanged: if (!refused) finishTooltip()
    onInputMaskChanged: showValue()
    Component.onCompleted: showValue()
    Component.onDestruction: {
        // A page rebuilt mid-edit must still give the canvas its keys back.
        if (editingAnnounced) {
            Global.hasActivatedSpin = false
            finishAnnouncedEdit()
        }
    }

    function announceEdit() {
        if (editingAnnounced)
            return
        editingAnnounced = true
        dataServer.doAction(DataServer.EditingStarted)
    }
    function finishAnnouncedEdit() {
        editingAnnounced = false
        dataServer.doAction(DataServer.EditingFinished)
    }

    function isActivated() { return state === "ACTIVE" }
    function activateEdit() {
        if (init_width < 0)
            init_width = width
        var starting = state !== "ACTIVE"
        state = "ACTIVE"
        announceEdit()
        if (starting)
            editingStarted()
    }
    function deactivateEdit() {
        if (state === "PASSIVE")
            return
        state = "PASSIVE"
        finishAnnouncedEdit()
    }
    // Typed text the field cannot take: no number, or one outside the range.
    function refusesText() {
        return input.text !== shownValue && isNaN(NumberTyping.take(input.text, minValue, maxValue))
    }
    // Keeps the text and the keyboard, marked, for the person to put right
    // or give up with Escape.
    function refuse() {
        refused = true
        input.forceActiveFocus()
        input.selectAll()
        tipTimer.stop()
        tip.show()
    }
    function stopEditing() {
        Global.hasActivatedSpin = false
        input.focus = false
        // The keyboard left a text the field cannot take: it stays, marked,
        // and nothing is applied; a click back in puts it right or Escape
        // gives the value up.
        if (refusesText()) {
            refused = true
            was_changed = false
            tipTimer.stop()
            tip.show()
            return
        }
        refused = false
        if (input.text !== shownValue)
            value = validateValue(input.text)
        showValue()
        // The value now held is what the next edit starts from: an emptied
        // field or Escape gives it back, not the one before this edit.
        old_value = value
        if (was_changed) {
            was_changed = false
            editingFinished()
            finishAnnouncedEdit()
        }
    }
    function incValue(i) {
        refused = false
        input.text = displayText(validateValue(input.text) + i)
        was_changed = true
    }
    function decValue(i) { incValue(-i) }
    function finishTooltip() {
        tipTimer.stop()
        tip.hide()
    }

    BorderImage {

        cache: false
        id: frame
        anchors.fill: parent
        source: "images/edit_m.png"
        border.left: 5
        border.right: 5
        horizontalTileMode: BorderImage.Stretch
        Image { cache: false; anchors.left: parent.left; source: "images/edit_l.png"; height: parent.height; width: 5 }
        Image { cache: false; anchors.right: parent.right; source: "images/edit_r.png"; height: parent.height; width: 5 }
    }

    // The refusal's frame; it has no name, as a named item is a help topic.
    Rectangle {
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.width: 1
        border.color: NumberTyping.refusalColor
        visible: spin.refused
    }

    TextInput {
        id: input
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(10, spin.width - 10 - (suffixText.visible ? suffixText.width + 2 : 0) - (spinner.visible ? spinner.width : 0))
        color: spin.refused ? NumberTyping.refusalColor : "#babfc9"
        selectionColor: "#656565"
        font.pixelSize: 10
        selectByMouse: true
        clip: true
        onActiveFocusChanged: {
            if (activeFocus) {
                spin.finishTooltip()
                spin.activateEdit()
            } else {
                spin.stopEditing()
                spin.deactivateEdit()
            }
        }
        onCursorPositionChanged: {
            var end = text.replace(/\s+$/, "").length
            if (cursorPosition > end)
                cursorPosition = end
        }
        Keys.onPressed: {
            var step = (event.modifiers & Qt.ShiftModifier) ? 10 * spin.incriment : spin.incriment
            if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                event.accepted = true
                if (spin.refusesText()) {
                    spin.refuse()
                    return
                }
                spin.was_changed = spin.was_changed || input.text !== spin.shownValue
                spin.stopEditing()
            } else if (event.key === Qt.Key_Escape) {
                spin.refused = false
                input.text = spin.displayText(spin.old_value)
                spin.value = spin.old_value
                spin.showValue()
                input.focus = false
                event.accepted = true
            } else if (event.key === Qt.Key_Up) {
                spin.incValue(step)
                event.accepted = true
            } else if (event.key === Qt.Key_Down) {
                spin.decValue(step)
                event.accepted = true
            } else {
                // Typing is held to five characters; a shown value may be longer.
                var kept = input.text.length - (input.selectionEnd - input.selectionStart)
                if (event.text !== "" && event.text >= " " && kept >= 5) {
                    event.accepted = true
                    return
                }
                spin.refused = false
                spin.was_changed = true
            }
        }
    }
    Text {
        id: suffixText
        anchors.left: input.left
        anchors.leftMargin: input.contentWidth + 2
        anchors.verticalCenter: parent.verticalCenter
        text: spin.suffix
        visible: spin.suffix !== ""
        color: "#babfc9"
        font.pixelSize: 10
    }
    Spinner {
        id: spinner
        anchors.right: parent.right
        anchors.rightMargin: 2
        visible: opacity > 0
        opacity: 0
        onPlusClicked: { spin.incValue(shift.held ? 10 * spin.incriment : spin.incriment); input.forceActiveFocus() }
        onMinusClicked: { spin.decValue(shift.held ? 10 * spin.incriment : spin.incriment); input.forceActiveFocus() }
    }
    QtObject {
        id: shift
        property bool held: false
    }
    MouseArea {
        anchors.fill: parent
        anchors.rightMargin: spinner.visible ? spinner.width + 2 : 0
        hoverEnabled: true
        onClicked: {
            Global.hasActivatedSpin = true
            input.forceActiveFocus()
        }
        onDoubleClicked: {
            input.forceActiveFocus()
            input.selectAll()
        }
        onPressed: shift.held = (mouse.modifiers & Qt.ShiftModifier) !== 0
        onEntered: {
            if (Global.controlEditModeChanged)
                Global.controlEditModeChanged = false
            else if (spin.toolTipText !== "")
                tipTimer.restart()
        }
        onExited: {
            if (!input.activeFocus && spin.state !== "PASSIVE")
                leaveTimer.restart()
            spin.finishTooltip()
        }
    }
    Timer {
        id: tipTimer
        interval: 1000
        onTriggered: tip.show()
    }
    Timer {
        id: leaveTimer
        interval: 100
        onTriggered: if (spinner.state !== "HOVERED") spin.deactivateEdit()
    }
    ToolTip {
        id: tip
        y: -20
        keepSeen: true
        text: spin.refused ? NumberTyping.refusalText(spin.minValue, spin.maxValue, spin.suffix) : spin.toolTipText
    }

    states: [
        State { name: "PASSIVE" },
        State { name: "ACTIVE"
            PropertyChanges { target: spin; width: spin.init_width + 10 }
            PropertyChanges { target: spinner; opacity: 1 } }
    ]
    transitions: Transition {
        NumberAnimation { property: "width"; duration: 100; easing.type: Easing.InOutQuad }
        NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.InOutQuad }
    }
}
