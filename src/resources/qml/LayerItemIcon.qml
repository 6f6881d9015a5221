import QtQuick 2.2

// One state icon of a row: the dark picture on a selected row, else the light one.
Image {
    property string kind: "LOCKED"
    property bool selectedRow: false
    readonly property var names: ({ "PINNED": "icob_pin", "LOCKED": "icob_lock", "MASKED": "icob_mask",
                                    "PAINTING_BY_LEVEL": "icob_level_pnt" })
    width: 14
    height: 14
    source: "images/soda/" + names[kind] + (selectedRow ? "_d.png" : "_l.png")
}
