import QtQuick 2.2
import com.orvane.ModelItem 1.0

Row {
    id: control
    property ModelItem modelItem: null
    property bool selectedRow: false
    property int refresh: 0
    spacing: 6

    Connections {
        target: control.modelItem
        function onPreviewChanged() { control.refresh++ }
        function onSelectedChanged() { control.refresh++ }
    }
    PreviewItem {
        width: 38; height: 38; radius: 4
        anchors.verticalCenter: parent.verticalCenter
        modelItem: control.modelItem
        color: control.refresh, control.modelItem ? control.modelItem.backColor() : "lightgray"
    }
    CaptionEdit {
        width: 90
        anchors.verticalCenter: parent.verticalCenter
        modelItem: control.modelItem
        selectedRow: control.selectedRow
    }
    LayerItemIcon { kind: "MASKED"; selectedRow: control.selectedRow; anchors.verticalCenter: parent.verticalCenter
        visible: control.refresh, control.modelItem ? !control.modelItem.isMaskTransparent() : false }
    LayerItemIcon { kind: "LOCKED"; selectedRow: control.selectedRow; anchors.verticalCenter: parent.verticalCenter
        visible: control.refresh, control.modelItem ? control.modelItem.isLocked() : false }
    LayerItemIcon { kind: "PAINTING_BY_LEVEL"; selectedRow: control.selectedRow; anchors.verticalCenter: parent.verticalCenter
        visible: control.refresh, control.modelItem ? control.modelItem.isFusionOfTemplates() : false }
}
