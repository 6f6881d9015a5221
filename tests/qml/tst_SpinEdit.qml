import QtQuick 2.2
import QtTest 1.1
import QtQuick.Window 2.2
import com.orvane.DataServer 1.0
import "../../src/resources/qml"

TestCase {
    id: testCase
    name: "SpinEdit"
    width: 300
    height: 200
    when: windowShown
    // The cases click and type on their items: the case itself must show.
    visible: true

    Component {
        id: fieldComponent
        SpinEdit { x: 20; y: 20; minValue: -100; maxValue: 100 }
    }
    // A field of a section's row, as the row families make them.
    Component {
        id: rowFieldComponent
        SpinEdit { x: 20; y: 40; width: 40 }
    }
    SignalSpy { id: finishedSpy; signalName: "editingFinished" }

    function makeField(value, decimals) {
        var field = createTemporaryObject(fieldComponent, testCase, { decimals: decimals || 0 })
        field.value = value
        finishedSpy.clear()
        finishedSpy.target = field
        dataServer.clear()
        return field
    }
    // The cases type into their fields, so the window must be active. The X
    // server drops a request older than the last focus change it saw (another
    // program's window on a shared display can cause one): ask again every
    // second until it is granted.
    function init() {
        var window = testCase.Window.window
        for (var tick = 0; tick < 600 && !window.active; ++tick) {
            if (tick % 10 === 0)
                window.requestActivate()
            wait(100)
        }
        verify(window.active, "the window was never activated")
    }
    function makeRowField(mask, min, max, value, decimals) {
        var field = createTemporaryObject(rowFieldComponent, testCase,
                                          { inputMask: mask, minValue: min, maxValue: max, decimals: decimals || 0 })
        field.value = value
        finishedSpy.clear()
        finishedSpy.target = field
        dataServer.clear()
        return field
    }
    // Each character as a person types it, one key after the other.
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }
    // Pixels of the refusal colour in the field as it shows.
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
    function startTyping(field) {
        mouseClick(field, 10, field.height / 2)
        tryVerify(function() { return field.textInput.activeFocus })
    }
    function countOf(action) {
        var n = 0
        for (var i = 0; i < dataServer.actions.length; ++i)
            if (dataServer.actions[i] === action) ++n
        return n
    }

    function test_validate_data() {
        return [
            { tag: "noise under a thousandth", input: 0.29999, expected: 0.3 },
            { tag: "kept", input: 12.345, expected: 12.345 },
            { tag: "above the range", input: 250, expected: 100 },
            { tag: "below the range", input: -250, expected: -100 },
            { tag: "not a number", input: "abc", expected: 7 },
            { tag: "empty", input: "", expected: 7 },
            { tag: "number as text", input: "42.5", expected: 42.5 }
        ]
    }
    function test_validate(data) {
        var field = makeField(7)
        compare(field.validateValue(data.input), data.expected)
    }

    // decimals counts places after the point; zero shows the value as it is.
    function test_display_data() {
        return [
            { tag: "two places round half up", value: 12.345, decimals: 2, text: "12.35" },
            { tag: "binary noise", value: 1.005, decimals: 2, text: "1.01" },
            { tag: "one place", value: 0.25, decimals: 1, text: "0.3" },
            { tag: "negative", value: -12.345, decimals: 2, text: "-12.35" },
            { tag: "no places", value: 12.345, decimals: 0, text: "12.345" },
            { tag: "whole", value: 12, decimals: 2, text: "12" }
        ]
    }
    function test_display(data) {
        var field = makeField(data.value, data.decimals)
        compare(field.text, data.text)
    }

    function test_enter_without_typing_keeps_the_unrounded_value() {
        var field = makeField(12.345, 2)
        startTyping(field)
        keyClick(Qt.Key_Return)
        compare(field.value, 12.345)
        compare(finishedSpy.count, 0)
    }

    function test_typed_value_is_taken() {
        var field = makeField(5)
        startTyping(field)
        field.textInput.selectAll()
        keyClick(Qt.Key_4)
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_Return)
        compare(field.value, 42)
        compare(finishedSpy.count, 1)
    }

    function test_escape_after_typing_restores_and_finishes_once() {
        var field = makeField(5)
        startTyping(field)
        field.textInput.selectAll()
        keyClick(Qt.Key_7)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !field.textInput.activeFocus })
        compare(field.value, 5)
        compare(field.text, "5")
        compare(finishedSpy.count, 1)
        compare(countOf(DataServer.EditingStarted), 1)
        verify(countOf(DataServer.EditingFinished) >= 1)
        compare(dataServer.actions[dataServer.actions.length - 1], DataServer.EditingFinished)
    }

    // A second edit that leaves no number (refused, then given up) or is
    // given up with Escape keeps the value the first edit set, not the one
    // before it.
    function test_second_edit_without_a_number_keeps_the_current_value_data() {
        return [
            { tag: "letters", keys: [Qt.Key_A, Qt.Key_B], end: [Qt.Key_Return, Qt.Key_Escape] },
            { tag: "escape", keys: [Qt.Key_7], end: [Qt.Key_Escape] }
        ]
    }
    function test_second_edit_without_a_number_keeps_the_current_value(data) {
        var field = makeField(1.5)
        startTyping(field)
        field.textInput.selectAll()
        keyClick(Qt.Key_2)
        keyClick(Qt.Key_Return)
        compare(field.value, 2)
        startTyping(field)
        field.textInput.selectAll()
        for (var i = 0; i < data.keys.length; ++i)
            keyClick(data.keys[i])
        for (var j = 0; j < data.end.length; ++j)
            keyClick(data.end[j])
        tryVerify(function() { return !field.textInput.activeFocus })
        compare(field.value, 2)
        compare(field.text, "2")
    }

    function test_field_removed_mid_edit_still_finishes() {
        var field = makeField(5)
        startTyping(field)
        keyClick(Qt.Key_3)
        compare(countOf(DataServer.EditingStarted), 1)
        compare(countOf(DataServer.EditingFinished), 0)
        field.destroy()
        tryVerify(function() { return countOf(DataServer.EditingFinished) === 1 })
    }

    function test_arrow_keys_step_and_clamp() {
        var field = makeField(99)
        field.incriment = 1
        startTyping(field)
        keyClick(Qt.Key_Up)
        compare(field.text, "100")
        keyClick(Qt.Key_Up)
        compare(field.text, "100")
        keyClick(Qt.Key_Down, Qt.ShiftModifier)
        compare(field.text, "90")
        keyClick(Qt.Key_Return)
        compare(field.value, 90)
    }

    // A number typed into a section's row field as a person types it: its
    // point is the number's point, wherever the mask puts one.
    function test_typed_number_in_a_row_field_data() {
        return [
            { tag: "thickness 0.45", mask: "x.xxx", min: 0, max: 10, typed: "0.45", shown: "0.45", value: 0.45 },
            { tag: "thickness .5", mask: "x.xxx", min: 0, max: 10, typed: ".5", shown: ".5", value: 0.5 },
            { tag: "thickness 045", mask: "x.xxx", min: 0, max: 100, typed: "045", shown: "045", value: 45 },
            { tag: "thickness 10", mask: "x.xxx", min: 0, max: 10, typed: "10", shown: "10", value: 10 },
            { tag: "thickness 1.25", mask: "x.xxx", min: 0, max: 10, typed: "1.25", shown: "1.25", value: 1.25 },
            { tag: "thickness comma", mask: "x.xxx", min: 0, max: 10, typed: "0,45", shown: "0,45", value: 0.45 },
            { tag: "thickness four places", mask: "x.xxx", min: 0, max: 10, typed: "0.4567", shown: "0.456", value: 0.456 },
            { tag: "dashes 0.25", mask: "x.xx", min: 0, max: 9.99, typed: "0.25", shown: "0.25", value: 0.25 },
            { tag: "emboss trembling 12.5", mask: "xxxx", min: 0, max: 100, decimals: 2, typed: "12.5", shown: "12.5", value: 12.5 },
            { tag: "emboss rise -2.5", mask: "#xxxx", min: -10, max: 10, decimals: 2, typed: "-2.5", shown: "-2.5", value: -2.5 },
            { tag: "emboss rise 0.45", mask: "#xxxx", min: -10, max: 10, decimals: 2, typed: "0.45", shown: "0.45", value: 0.45 },
            { tag: "emboss smooth 15", mask: "xx", min: 0, max: 20, typed: "15", shown: "15", value: 15 },
            { tag: "continuity 200", mask: "xxx", min: 0, max: 255, typed: "200", shown: "200", value: 200 }
        ]
    }
    function test_typed_number_in_a_row_field(data) {
        var field = makeRowField(data.mask, data.min, data.max, 1, data.decimals)
        startTyping(field)
        field.textInput.selectAll()
        typeText(data.typed)
        compare(field.text, data.shown)
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !field.textInput.activeFocus })
        compare(field.value, data.value)
        compare(finishedSpy.count, 1)
        compare(refusalPixels(field), 0)
    }

    // Return on a text the field cannot take (no number, or one beyond its
    // range) keeps the text and the keyboard and marks the field; the next
    // key clears the mark, and a number typed then is taken. Escape gives
    // the value back instead.
    function test_unreadable_text_is_refused_visibly_data() {
        return [
            { tag: "beyond the top", mask: "x.xx", min: 0, keys: ["1", "2"], left: "12" },
            { tag: "a digit among letters", mask: "xxx", min: 0, keys: ["1", "a", "2"], left: "1a2" },
            { tag: "a sign the range has not", mask: "x.xxx", min: 0, keys: ["-", "5"], left: "-5" },
            { tag: "emptied", mask: "x.xxx", min: 0, keys: [Qt.Key_Backspace], left: "" },
            { tag: "a lone point", mask: "x.xxx", min: 0, keys: ["."], left: "." },
            { tag: "a lone sign", mask: "#xxxx", min: -10, keys: ["-"], left: "-" },
            { tag: "a field without a mask", mask: "", min: -100, keys: ["-", "."], left: "-." }
        ]
    }
    function test_unreadable_text_is_refused_visibly(data) {
        var field = makeRowField(data.mask, data.min, 10, 2)
        startTyping(field)
        compare(refusalPixels(field), 0)
        field.textInput.selectAll()
        for (var i = 0; i < data.keys.length; ++i)
            keyClick(data.keys[i])
        keyClick(Qt.Key_Return)
        verify(field.textInput.activeFocus, "the field let the keyboard go")
        compare(field.text, data.left)
        compare(field.value, 2)
        compare(finishedSpy.count, 0)
        verify(field.refused)
        tryVerify(function() { return refusalPixels(field) > 20 }, 2000, "the refusal does not show")

        // The text is selected: a number typed replaces it.
        typeText("3")
        verify(!field.refused)
        tryVerify(function() { return refusalPixels(field) === 0 })
        keyClick(Qt.Key_Return)
        tryVerify(function() { return !field.textInput.activeFocus })
        compare(field.value, 3)
        compare(finishedSpy.count, 1)

        // Refused again, then given up.
        startTyping(field)
        field.textInput.selectAll()
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        verify(field.refused)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !field.textInput.activeFocus })
        verify(!field.refused)
        compare(field.value, 3)
        compare(field.text, field.displayText(3))
    }
}
