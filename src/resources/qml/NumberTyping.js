.pragma library
// How the panels' number fields take what a person types. Every key typed
// shows as it was typed; the text is judged on Return (or when the keyboard
// leaves the field): a plain decimal number within the field's range is
// taken, anything else is refused where it stands, marked, with a tip that
// names the range, and nothing is applied until it is put right or given up
// with Escape. A field never makes a number of its own out of a text it
// cannot take (a dropped sign, a value brought into its range).

function maskOf(mask) {
    return String(mask === undefined || mask === null ? "" : mask).split(";")[0]
}

// The number a text reads as, a comma taken for the point; NaN when it reads
// as none (nothing, a lone sign or point, letters, an exponent).
function read(text) {
    var t = String(text === undefined || text === null ? "" : text).trim().replace(",", ".")
    if (!/^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)$/.test(t))
        return NaN
    return Number(t)
}

// Binary noise of a range's ends (0.1 + 0.2) is no reason to refuse.
var slack = 1e-9

// The number a text gives a field whose values run from `min` to `max`; NaN
// when the text reads as none or as one outside the range.
function take(text, min, max) {
    var n = read(text)
    if (isNaN(n) || n < min - slack || n > max + slack)
        return NaN
    return n
}

// A range's end as a person reads it: no binary noise, no trailing zeros.
function endText(v) {
    return String(Number(Number(v).toPrecision(10)))
}

// The tip of a refused text: what the field takes.
function refusalText(min, max, unit) {
    var u = unit === undefined || unit === null || unit === "" ? "" : " " + unit
    return "Type a number from " + endText(min) + " to " + endText(max) + u
}

// What a field shows while it refuses its text.
var refusalColor = "#ff6f61"
