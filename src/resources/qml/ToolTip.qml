import QtQuick 2.2

Rectangle {
    id: tip
    property alias text: label.text
    property int verticalPadding: 1
    property int horizontalPadding: 5
    property bool hidden: true

    width: label.implicitWidth + 2 * horizontalPadding
    height: label.implicitHeight + 2 * verticalPadding
    color: "#1e7fdc"
    border.color: "white"
    border.width: 1
    opacity: 0
    visible: false
    state: "HIDDEN"
    z: 100

    onWidthChanged: if (parent) x = (parent.width - width) / 2

    function show() {
        hideTimer.stop()
        showTimer.restart()
    }
    function hide() {
        showTimer.stop()
        hideTimer.restart()
    }

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 12
    }
    Timer {
        id: showTimer
        interval: 100
        onTriggered: { tip.visible = true; tip.hidden = false; tip.state = "SHOWN" }
    }
    Timer {
        id: hideTimer
        interval: 100
        onTriggered: if (tip.state === "SHOWN") { tip.hidden = true; tip.state = "HIDDEN" }
    }
    states: [
        State { name: "HIDDEN"; PropertyChanges { target: tip; opacity: 0 } },
        State { name: "SHOWN"; PropertyChanges { target: tip; opacity: 1 } }
    ]
    transitions: Transition {
        SequentialAnimation {
            NumberAnimation { property: "opacity"; duration: 200; easing.type: Easing.InOutQuad }
            // Faded out, the tip takes no room in hit tests or painting.
            ScriptAction { script: if (tip.state === "HIDDEN") tip.visible = false }
        }
    }
}
