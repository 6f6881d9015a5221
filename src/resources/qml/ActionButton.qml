import QtQuick 2.2

// A button of the Layers panel's bar.
Rectangle {
    id: button
    property string icon: ""
    property string disabledIcon: ""
    property string toolTipText: ""
    property bool checkable: false
    property bool checked: false
    property bool active: false

    signal clicked()

    width: 36
    height: 36
    radius: 4
    state: "DISABLED"

    function setEnabled(on) {
        active = on
        if (on) {
            state = checked ? "CHECKED" : "RELEASED"
        } else {
            checked = false
            hideTip()
            state = "DISABLED"
        }
    }
    onCheckedChanged: if (state !== "DISABLED") state = checked ? "CHECKED" : "RELEASED"
    function hideTip() {
        tipTimer.stop()
        tip.hide()
    }

    Image {
        anchors.centerIn: parent
        source: button.state === "DISABLED" && button.disabledIcon !== "" ? button.disabledIcon : button.icon
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.active
        onEntered: {
            button.state = "HOVERED"
            if (button.toolTipText !== "")
                tipTimer.restart()
        }
        onExited: {
            button.hideTip()
            button.state = button.checked ? "CHECKED" : "RELEASED"
        }
        onPressed: { button.hideTip(); button.state = "PRESSED" }
        onReleased: button.hideTip()
        onClicked: {
            if (button.checkable)
                button.checked = !button.checked
            button.state = "HOVERED"
            button.clicked()
        }
    }
    onActiveFocusChanged: hideTip()
    Timer {
        id: tipTimer
        interval: 1000
        onTriggered: {
            tip.show()
            var p = button.mapToItem(null, tip.x, 0)
            if (p.x < 0)
                tip.x -= p.x
        }
    }
    ToolTip {
        id: tip
        y: -20
        text: button.toolTipText
    }
    states: [
        State { name: "RELEASED"; PropertyChanges { target: button; color: button.checked ? "#1a1e26" : "transparent" } },
        State { name: "HOVERED"; PropertyChanges { target: button; color: button.checked ? "#1a1e26" : "#2d3139" } },
        State { name: "PRESSED"; PropertyChanges { target: button; color: "#000000" } },
        State { name: "CHECKED"; PropertyChanges { target: button; color: "#1a1e26" } },
        State { name: "DISABLED"; PropertyChanges { target: button; color: button.checked ? "#2d3039" : "transparent" } }
    ]
}
