import QtQuick 2.2
import "Global.js" as Global

// The frame that marks a control whose templates are picked on the canvas.
Item {
    id: box
    property bool selected: false

    signal changeEditMode()

    width: 200
    height: 32
    state: selected ? "SELECTED" : "UNSELECTED"

    function selectionUpdate() {
        frame.visible = selected && dataServer.isShowParametersSelection()
    }
    onSelectedChanged: selectionUpdate()
    Component.onCompleted: selectionUpdate()

    Connections {
        target: dataServer
        function onParameterChanged(paramId) {
            if (!dataServer.isShowParametersSelection())
                box.selected = false
            box.selectionUpdate()
        }
    }

    Rectangle {
        id: frame
        x: -6
        width: parent.width + 12
        height: parent.height
        radius: 16
        color: "transparent"
        border.width: 2
        border.color: "#a4cdfd"
        opacity: 0.8
        visible: false
    }
    MouseArea {
        anchors.fill: parent
        // Clicks still reach the controls under the frame.
        propagateComposedEvents: true
        onClicked: {
            if (dataServer.isShowParametersSelection())
                box.selected = !box.selected
            mouse.accepted = false
        }
        onDoubleClicked: {
            box.selected = false
            Global.controlEditModeChanged = true
            box.changeEditMode()
            mouse.accepted = false
        }
        onPressed: mouse.accepted = true
    }
    states: [ State { name: "SELECTED" }, State { name: "UNSELECTED" } ]
}
