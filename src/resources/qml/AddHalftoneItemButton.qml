import QtQuick 2.2

// The "add" or "remove" cell at the end of a template's halftone item list.
Item {
    id: button
    property int objectId: -1

    signal clicked(var source)

    width: 24
    height: 24
    state: "PLUS"

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: mouse.pressed
    }
    Image {
        id: picture
        anchors.centerIn: parent
        source: button.state === "MINUS" ? "images/halftoneminus.png" : "images/halftoneplus.png"
        opacity: mouse.containsMouse ? 1 : 0.6
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked(button)
    }
    states: [ State { name: "PLUS" }, State { name: "MINUS" } ]
}
