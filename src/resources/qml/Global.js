.pragma library
// Flags shared by every panel document that imports this script (one instance).

// A numeric field was clicked and has not finished editing.
var hasActivatedSpin = false
// A selection frame was double-clicked: the next hover of a numeric field must
// not start its tool tip.
var controlEditModeChanged = false
