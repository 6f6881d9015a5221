import QtQuick 2.2
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0

// One row of the layer list: highlight, expander, selection gestures, drag.
Item {
    id: row
    property ModelItem modelItem: null
    property int level: 1
    property bool shown: true
    property var panel: null
    property bool selectedRow: false
    property bool tinted: false

    signal closed()
    signal opened()

    width: ListView.view ? ListView.view.width : 200
    height: shown ? 42 : 0
    opacity: shown ? 1 : 0
    enabled: shown
    objectName: modelItem ? "layerRow_" + modelItem.objectId() : "layerRow"

    function refreshSelection() { selectedRow = modelItem ? modelItem.isSelected() : false }
    function refreshExpander() {
        if (!modelItem || modelItem.isTemplate())
            expander.state = "DISABLED"
        else
            expander.state = modelItem.isClosed() ? "CLOSED" : "OPENED"
    }
    onModelItemChanged: { refreshSelection(); refreshExpander() }
    onShownChanged: refreshExpander()
    Connections {
        target: row.modelItem
        function onSelectedChanged() { row.refreshSelection() }
        function onItemExpanded() { row.refreshExpander(); row.opened() }
        function onItemClosed() { row.refreshExpander(); row.closed() }
    }
    Connections {
        target: dataServer
        function onDragStarted() { row.tinted = row.selectedRow }
        function onDragFinished() { row.tinted = false }
    }

    Rectangle {
        anchors.fill: parent
        color: "#9fb1cb"
        visible: row.selectedRow
    }
    Rectangle {
        anchors.fill: parent
        color: "blue"
        opacity: 0.2
        visible: row.tinted
    }
    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 17 * (row.level - 1)
        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            preventStealing: true
            property real pressY: 0
            property bool dragging: false
            onPressed: {
                pressY = mouse.y
                dragging = false
            }
            onPositionChanged: {
                if (!pressed || !row.panel)
                    return
                if (!dragging && Math.abs(mouse.y - pressY) >= 25)
                    dragging = true
                if (dragging)
                    row.panel.dragMove(row, area.mapToItem(row.panel.list, mouse.x, mouse.y))
            }
            onReleased: {
                if (dragging && row.panel) {
                    dragging = false
                    row.panel.dragRelease(row)
                }
            }
            onClicked: {
                if (dragging || !row.modelItem)
                    return
                var id = row.modelItem.objectId()
                if (mouse.button === Qt.RightButton) {
                    var at = area.mapToItem(null, mouse.x, mouse.y)
                    dataServer.requestContextMenu(DataServer.LayersPanel, at.x, at.y)
                } else if (mouse.modifiers & Qt.ControlModifier) {
                    dataServer.setSelected(id, !row.modelItem.isSelected(), DataServer.SelectAdd)
                } else if (mouse.modifiers & Qt.ShiftModifier) {
                    dataServer.setSelected(id, !row.modelItem.isSelected(), DataServer.SelectBetween)
                } else if (!row.modelItem.isSelected()) {
                    dataServer.setSelected(id, true, DataServer.SelectOne)
                } else {
                    row.modelItem.requestEditCaption()
                }
            }
        }
        ExpanderButton {
            id: expander
            objectName: "expander"
            x: 0
            anchors.verticalCenter: parent.verticalCenter
            height: 40
            onClosed: row.closed()
            onOpened: row.opened()
        }
        LayerItem {
            x: 22
            width: parent.width - 22
            height: parent.height
            modelItem: row.modelItem
            selectedRow: row.selectedRow
        }
    }
}
