import QtQuick 2.2

// The rounded frame of an expanded two-line row.
Item {
    Rectangle {
        y: 2
        width: parent.width
        height: parent.height - 6
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: "#3a3c48"
    }
}
