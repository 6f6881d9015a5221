import QtQuick 2.2

// The "Off" cover over a slider whose feature is switched off.
Rectangle {
    id: cover
    property bool enabled: true
    property double offOpacity: 1

    anchors.fill: parent
    radius: height / 2
    color: "#3a3d48"
    state: enabled ? "ON" : "OFF"

    Text {
        anchors.centerIn: parent
        text: "Off"
        color: "#acacac"
        font.family: "Verdana"
        font.pointSize: 9
        font.italic: true
    }
    states: [
        State { name: "ON"; PropertyChanges { target: cover; opacity: 0 } },
        State { name: "OFF"; PropertyChanges { target: cover; opacity: cover.offOpacity } }
    ]
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 100; easing.type: Easing.InOutQuad }
    }
}
