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

    // Set by fields whose tips must be read whole wherever the field stands
    // (a section's row, a knob's bubble): the tip is shown over the whole
    // panel rather than inside its field's section, which would cut it off,
    // above its field where there is room and under it where not, kept
    // inside the panel's width.
    property bool keepSeen: false
    // Its field and where the field put it, taken once the field's bindings
    // stand.
    property Item owner: null
    property real aboveY: 0
    Component.onCompleted: {
        aboveY = y
        owner = parent
    }
    Connections {
        target: tip.keepSeen ? tip.owner : null
        function onVisibleChanged() {
            if (!tip.owner.visible)
                tip.hide()
        }
    }

    function place() {
        if (!keepSeen || !owner) {
            if (parent)
                x = (parent.width - width) / 2
            return
        }
        var root = owner
        while (root.parent)
            root = root.parent
        if (parent !== root)
            parent = root
        var at = owner.mapToItem(root, 0, 0)
        x = Math.max(2, Math.min(at.x + (owner.width - width) / 2, root.width - 2 - width))
        y = at.y + aboveY >= 0 ? at.y + aboveY : at.y + owner.height + 2
    }
    onWidthChanged: place()

    function show() {
        place()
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
