import QtQuick 2.2
import QtTest 1.1
import QtQuick.Window 2.2
import "../../src/resources/qml"
import "../../src/resources/qml/NumberTyping.js" as NumberTyping

// How the panels' number fields read what is typed, and what the two kinds
// of field (a numeric field, a knob's value bubble) do with it: every key
// shows, a text the field cannot take is refused where it stands with a tip
// naming the range, and only a value typed is applied.
TestCase {
    id: testCase
    name: "NumberTyping"
    width: 300
    height: 200
    when: windowShown
    visible: true

    Component {
        id: fieldComponent
        SpinEdit { x: 40; y: 60; width: 52; minValue: 0.1; maxValue: 2; suffix: "mm" }
    }
    Component {
        id: bubbleComponent
        Balloon { x: 40; y: 120; minValue: 0; maxValue: 2 }
    }
    SignalSpy { id: finishedSpy; signalName: "editingFinished" }

    function init() {
        var window = testCase.Window.window
        for (var tick = 0; tick < 600 && !window.active; ++tick) {
            if (tick % 10 === 0)
                window.requestActivate()
            wait(100)
        }
        verify(window.active, "the window was never activated")
    }
    // Pixels of the refusal's colour in a field as it shows.
    function refusalPixels(field) {
        var image = grabImage(field)
        var count = 0
        for (var y = 0; y < image.height; ++y)
            for (var x = 0; x < image.width; ++x) {
                var c = image.pixel(x, y)
                if (c.r > 0.8 && c.g < 0.6 && c.b < 0.55)
                    ++count
            }
        return count
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    // The reading alone: a plain decimal within the range is taken, its
    // number exactly as typed; anything else is none.
    function test_take_data() {
        return [
            { tag: "good", text: "1.5", min: 0.1, max: 2, taken: 1.5 },
            { tag: "comma", text: "0,45", min: 0, max: 2, taken: 0.45 },
            { tag: "leading point", text: ".5", min: 0, max: 2, taken: 0.5 },
            { tag: "the top itself", text: "2", min: 0.1, max: 2, taken: 2 },
            { tag: "the bottom itself", text: "0.1", min: 0.1, max: 2, taken: 0.1 },
            { tag: "a sign where the range has one", text: "-5", min: -10, max: 10, taken: -5 },
            { tag: "letters", text: "abc", min: 0, max: 2, taken: NaN },
            { tag: "a digit among letters", text: "1a2", min: 0, max: 255, taken: NaN },
            { tag: "minus five", text: "-5", min: 0, max: 2, taken: NaN },
            { tag: "exponent", text: "1e9", min: 0, max: 2, taken: NaN },
            { tag: "negative exponent", text: "1e-9", min: 0, max: 2, taken: NaN },
            { tag: "empty", text: "", min: 0, max: 2, taken: NaN },
            { tag: "a lone point", text: ".", min: 0, max: 2, taken: NaN },
            { tag: "just above the top", text: "2.01", min: 0.1, max: 2, taken: NaN },
            { tag: "just below the bottom", text: "0.09", min: 0.1, max: 2, taken: NaN }
        ]
    }
    function test_take(data) {
        var n = NumberTyping.take(data.text, data.min, data.max)
        if (isNaN(data.taken))
            verify(isNaN(n), "took " + n)
        else
            compare(n, data.taken)
    }

    function test_refusal_names_the_range_data() {
        return [
            { tag: "interval", min: 0.1, max: 2, unit: "mm", text: "Type a number from 0.1 to 2 mm" },
            { tag: "thickness", min: 0, max: 2, unit: "", text: "Type a number from 0 to 2" },
            { tag: "noise", min: 0.1 + 0.2, max: 9.99, unit: "%", text: "Type a number from 0.3 to 9.99 %" },
            { tag: "signed", min: -180, max: 180, unit: "\u00b0", text: "Type a number from -180 to 180 \u00b0" }
        ]
    }
    function test_refusal_names_the_range(data) {
        compare(NumberTyping.refusalText(data.min, data.max, data.unit), data.text)
    }

    // Both kinds of field against what a person types: the keys show as
    // typed; Return takes a good value and nothing else, and a refused text
    // stays, marked, with the range in the tip, until Escape gives the value
    // back.
    function test_fields_data() {
        var rows = [
            { typed: "abc", taken: false },
            { typed: "-5", taken: false },
            { typed: "1e9", taken: false },
            { typed: "1e-9", taken: false },
            { typed: "", taken: false },
            { typed: "2.01", taken: false },
            { typed: "1.5", taken: true }
        ]
        var all = []
        for (var k = 0; k < 2; ++k)
            for (var i = 0; i < rows.length; ++i)
                all.push({ tag: (k === 0 ? "field " : "bubble ") + (rows[i].typed === "" ? "empty" : rows[i].typed),
                           bubble: k === 1, typed: rows[i].typed, taken: rows[i].taken })
        return all
    }
    function test_fields(data) {
        var field = createTemporaryObject(data.bubble ? bubbleComponent : fieldComponent, testCase)
        field.value = 1
        var input = field.textInput
        if (data.bubble)
            field.startEdit()
        else
            mouseClick(field, 10, field.height / 2)
        finishedSpy.clear()
        finishedSpy.target = field
        tryVerify(function() { return input.activeFocus })
        input.selectAll()
        keyClick(Qt.Key_Backspace)
        typeText(data.typed)
        compare(field.text, data.typed, "the keys typed do not show")
        keyClick(Qt.Key_Return)
        if (data.taken) {
            compare(field.value, 1.5)
            compare(finishedSpy.count, 1)
            verify(!field.refused)
            return
        }
        compare(field.text, data.typed, "the refused text did not stay")
        verify(field.refused, "the text was not refused")
        verify(input.activeFocus, "the keyboard left the refused text")
        compare(field.value, 1)
        compare(finishedSpy.count, 0)
        tryVerify(function() { return refusalPixels(field) > 20 }, 2000, "the refusal does not show")
        var range = data.bubble ? "Type a number from 0 to 2" : "Type a number from 0.1 to 2 mm"
        var tips = []
        var find = function(item) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.text === range && child.horizontalPadding !== undefined)
                    tips.push(child)
                find(child)
            }
        }
        // The tip shows over the whole window, not inside its field.
        var root = field
        while (root.parent)
            root = root.parent
        find(root)
        compare(tips.length, 1, "no tip names the range")
        tryVerify(function() { return tips[0].visible && tips[0].opacity > 0.99 }, 3000, "the tip does not show")

        keyClick(Qt.Key_Escape)
        verify(!field.refused)
        tryVerify(function() { return refusalPixels(field) === 0 }, 2000, "the mark stayed")
        compare(field.value, 1)
        tryVerify(function() { return !input.activeFocus })
        compare(field.text, data.bubble ? "1" : field.displayText(1))
        // The field's own edit ends, with its value as before.
        verify(finishedSpy.count <= 1)
        compare(field.value, 1)
    }

    // A refused text left by the keyboard going elsewhere stays, marked,
    // and nothing is applied.
    function test_a_refused_text_left_by_the_keyboard_is_not_applied() {
        var field = createTemporaryObject(fieldComponent, testCase)
        field.value = 1
        finishedSpy.clear()
        finishedSpy.target = field
        mouseClick(field, 10, field.height / 2)
        tryVerify(function() { return field.textInput.activeFocus })
        field.textInput.selectAll()
        typeText("2.5")
        field.textInput.focus = false
        tryVerify(function() { return !field.textInput.activeFocus })
        compare(field.text, "2.5")
        verify(field.refused)
        compare(field.value, 1)
        compare(finishedSpy.count, 0)
    }
}
