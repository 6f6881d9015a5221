import QtQuick 2.2
import QtTest 1.1
import "../../src/resources/qml"

TestCase {
    id: testCase
    name: "SliderButton"
    width: 300
    height: 120
    when: windowShown
    // The cases click and type on their items: the case itself must show.
    visible: true

    Item {
        id: track
        y: 60
        width: 216
        height: 24
        SliderButton {
            id: knob
            y: 4
            minValue: 0
            maxValue: 255
        }
    }
    SignalSpy { id: finishedSpy; target: knob; signalName: "editFinished" }

    // The knob's travel, as the control lays it out on its track.
    function minPos() { return 5 }
    function maxPos() { return track.width - 5 - 16 }
    function positionOf(v, lo, hi) { return minPos() + (maxPos() - minPos()) * (v - lo) / (hi - lo) }
    function valueAt(x, lo, hi, decimals) {
        var p = Math.pow(10, decimals)
        return Math.round(p * (lo + (hi - lo) * (x - minPos()) / (maxPos() - minPos()))) / p
    }

    function init() {
        knob.offEnabled = false
        knob.decimals = 0
        knob.minValue = 0
        knob.maxValue = 255
        knob.value = 0
        finishedSpy.clear()
    }

    function test_layout() {
        compare(knob.minPos, minPos())
        compare(knob.maxPos, maxPos())
    }

    function test_position_data() {
        return [
            { tag: "low end", lo: 0, hi: 255, v: 0 },
            { tag: "high end", lo: 0, hi: 255, v: 255 },
            { tag: "inside", lo: 0, hi: 255, v: 100 },
            { tag: "negative range", lo: -10, hi: 10, v: 3.2 },
            { tag: "clamped above", lo: 0, hi: 2, v: 7, clamped: 2 },
            { tag: "clamped below", lo: -2, hi: 2, v: -7, clamped: -2 }
        ]
    }
    function test_position(data) {
        knob.minValue = data.lo
        knob.maxValue = data.hi
        var expected = positionOf(data.clamped === undefined ? data.v : data.clamped, data.lo, data.hi)
        fuzzyCompare(knob.getButtonPos(data.v), expected, 1e-9)
        knob.value = data.v
        fuzzyCompare(knob.x, expected, 1e-9)
    }

    function test_value_of_position_data() {
        return [
            { tag: "start", lo: 0, hi: 255, decimals: 0, x: 5 },
            { tag: "end", lo: 0, hi: 255, decimals: 0, x: 195 },
            { tag: "middle", lo: 0, hi: 255, decimals: 0, x: 100 },
            { tag: "three places", lo: 0, hi: 2, decimals: 3, x: 77 },
            { tag: "two places negative", lo: -10, hi: 10, decimals: 2, x: 33 }
        ]
    }
    function test_value_of_position(data) {
        knob.minValue = data.lo
        knob.maxValue = data.hi
        knob.decimals = data.decimals
        compare(knob.getValue(data.x), valueAt(data.x, data.lo, data.hi, data.decimals))
    }

    function test_drag_sets_value_of_position() {
        knob.value = 100
        var start = knob.x
        mousePress(track, start + 8, 12)
        mouseMove(track, start + 8 + 20, 12)
        mouseRelease(track, start + 8 + 20, 12)
        compare(knob.value, valueAt(start + 20, 0, 255, 0))
        compare(finishedSpy.count, 1)
        compare(finishedSpy.signalArguments[0][0], knob.value)
    }

    // An off position holds the value inside 10 pixels and lets go beyond.
    function test_off_snap_data() {
        return [
            { tag: "5 px", travel: 5, stays: true },
            { tag: "9 px", travel: 9, stays: true },
            { tag: "15 px", travel: 15, stays: false }
        ]
    }
    function test_off_snap(data) {
        knob.offEnabled = true
        knob.offValue = 0
        knob.value = 0
        verify(knob.isOff)
        var start = knob.x
        mousePress(track, start + 8, 12)
        for (var d = 1; d <= data.travel; ++d)
            mouseMove(track, start + 8 + d, 12)
        if (data.stays) {
            compare(knob.value, 0)
            verify(knob.isOff)
        } else {
            compare(knob.value, valueAt(start + data.travel, 0, 255, 0))
            verify(!knob.isOff)
        }
        mouseRelease(track, start + 8 + data.travel, 12)
        // Released while held off, the knob returns to the off position.
        if (data.stays)
            compare(knob.x, positionOf(0, 0, 255))
    }
}
