import QtQuick 2.2
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0

Item {
    id: control
    objectName: "templateControl"
    property ModelItem modelItem: null
    property bool selectedRow: false
    property int refresh: 0
    height: 42

    Connections {
        target: control.modelItem
        function onPreviewChanged() { control.refresh++ }
        function onSelectedChanged() { control.refresh++ }
    }
    // The template's colour; a click asks for another.
    Item {
        id: dot
        x: -18
        width: 16; height: 16
        anchors.verticalCenter: parent.verticalCenter
        property color dotColor: control.refresh, control.modelItem ? control.modelItem.color() : "black"
        Rectangle { anchors.centerIn: parent; width: 12; height: 12; radius: 6; color: dot.dotColor }
        Rectangle { anchors.fill: parent; radius: 8; color: "transparent"; border.width: 2; border.color: dot.dotColor
                    visible: dotArea.containsMouse }
        MouseArea {
            id: dotArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                var p = control.mapToItem(null, 0, 0)
                dataServer.changeColor(control.modelItem.objectId(), DataServer.LayersPanel, p.x, p.y)
                control.refresh++
            }
        }
    }
    Row {
        spacing: 6
        anchors.verticalCenter: parent.verticalCenter
        PreviewItem {
            width: 29; height: 29; radius: 14
            anchors.verticalCenter: parent.verticalCenter
            modelItem: control.modelItem
        }
        Text {
            width: 90
            anchors.verticalCenter: parent.verticalCenter
            text: control.refresh, control.modelItem ? control.modelItem.caption() : ""
            font.pixelSize: 12
            color: control.selectedRow ? "#30343a" : "#dcdfe9"
            elide: Text.ElideMiddle
        }
        LayerItemIcon { kind: "LOCKED"; selectedRow: control.selectedRow; anchors.verticalCenter: parent.verticalCenter
            visible: control.refresh, control.modelItem ? control.modelItem.isLocked() : false }
        Image {
            id: pageMode
            objectName: "pageModeButton"
            anchors.verticalCenter: parent.verticalCenter
            property int mode: control.refresh, control.modelItem ? control.modelItem.pageMode() : 0
            visible: control.refresh, control.modelItem ? control.modelItem.gathersEnabled() : false
            source: "images/soda/" + (mode === 1 ? "icob_front_l.png" : mode === 2 ? "icob_back_l.png" : "icob_both_l.png")
            opacity: modeArea.containsMouse ? 1 : 0.8
            MouseArea {
                id: modeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    var m = control.modelItem.pageMode()
                    if (m >= 0)
                        control.modelItem.setPageMode((m + 1) % 3)
                    control.refresh++
                }
            }
        }
    }
}
