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

    // A second edit that leaves no number, or is given up with Escape, keeps
    // the value the first edit set, not the one before it.
    function test_second_edit_without_a_number_keeps_the_current_value_data() {
        return [
            { tag: "emptied", keys: [Qt.Key_Backspace], end: Qt.Key_Return },
            { tag: "letters", keys: [Qt.Key_A, Qt.Key_B], end: Qt.Key_Return },
            { tag: "escape", keys: [Qt.Key_7], end: Qt.Key_Escape }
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
        keyClick(data.end)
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
}
