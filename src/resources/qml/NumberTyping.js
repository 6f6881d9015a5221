.pragma library
// How the panels' number fields take what a person types. A field's mask
// ("x.xxx", "#xxxx") says whether it keeps a sign and how many places follow
// its point; the point is typed like any other character of the number, so
// "0.45" typed reads 0.45 whatever the digits before it.

function maskOf(mask) {
    return String(mask === undefined || mask === null ? "" : mask).split(";")[0]
}

// What may stand in a field while it is typed: a sign where the field keeps
// one, digits, and one point (or comma) with at most the places the mask
// keeps after its point (any number when the mask has no point).
function pattern(mask, minValue) {
    var m = maskOf(mask)
    var point = m.indexOf(".")
    var places = point >= 0 ? "{0," + (m.length - point - 1) + "}" : "*"
    var sign = m.indexOf("#") >= 0 || minValue < 0 ? "[-+]?" : ""
    return new RegExp("^" + sign + "[0-9]*([.,][0-9]" + places + ")?$")
}

// The number a text reads as, a comma taken for the point; NaN when it reads
// as none (nothing, a lone sign or point, letters).
function read(text) {
    var t = String(text === undefined || text === null ? "" : text).trim().replace(",", ".")
    if (!/^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)$/.test(t))
        return NaN
    return Number(t)
}

// What a field shows while it refuses its text.
var refusalColor = "#ff6f61"
var refusalText = "Type a number"
