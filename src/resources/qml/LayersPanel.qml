import QtQuick 2.2
import QtQuick.Controls 1.1
import QtQuick.Controls.Styles 1.1
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0

// The Layers panel: the layer list over a bar of actions for the selection.
Rectangle {
    id: layersPanel
    width: 200
    height: 360
    color: "#434650"
    state: "SHOWN"

    Item {
        id: content
        anchors.fill: parent

        ModelItemsPanel {
            id: itemsPanel
            objectName: "modelItemsPanel"
            anchors.fill: parent
            anchors.bottomMargin: 40
            focus: true
        }
        Rectangle {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 40
            color: "#3a3d48"
            Row {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ActionButton { id: addLayer; objectName: "layersAdd"; icon: "images/soda/add_layer.png"
                    disabledIcon: "images/soda/add_layer_dsbl.png"; toolTipText: "New Layer"
                    onClicked: dataServer.doAction(DataServer.AddLayer) }
                ActionButton { id: fusion; objectName: "layersFusionTmpl"; icon: "images/soda/level_painting.png"
                    disabledIcon: "images/soda/level_painting_dsbl.png"; toolTipText: "Fusion Templates"; checkable: true
                    onClicked: dataServer.doAction(DataServer.FusionOfTemplates, checked) }
                ActionButton { id: addTmpl; objectName: "layersAddTmpl"; icon: "images/soda/add_tmpl.png"
                    disabledIcon: "images/soda/add_tmpl_dsbl.png"; toolTipText: "Add Template"
                    onClicked: dataServer.doAction(DataServer.AddTmpl) }
                ActionButton { id: maskPin; objectName: "layersMaskPin"; icon: "images/soda/pin.png"
                    disabledIcon: "images/soda/pin_dsbl.png"; toolTipText: "Pin Mask"; checkable: true
                    onClicked: dataServer.doAction(DataServer.PinSelected, checked) }
                ActionButton { id: maskOverlay; objectName: "layersMaskOverlay"; icon: "images/soda/section_mask.png"
                    disabledIcon: "images/soda/section_mask.png"; toolTipText: "Mask Overlay"; checkable: true
                    onClicked: dataServer.doAction(DataServer.MaskTransparent, !checked) }
                ActionButton { id: cloneTmpl; objectName: "layersCloneTmpl"; icon: "images/soda/button_clone_tmpl.png"
                    toolTipText: "Clone Template"
                    onClicked: dataServer.doAction(DataServer.CloneStrokes) }
                ActionButton { id: lock; objectName: "layersLock"; icon: "images/soda/lock.png"
                    disabledIcon: "images/soda/lock_dsbl.png"; toolTipText: "Lock Selected"; checkable: true
                    onClicked: dataServer.doAction(DataServer.LockSelected, checked) }
                ActionButton { id: remove; objectName: "layersRemove"; icon: "images/soda/remove.png"
                    disabledIcon: "images/soda/remove_dsbl.png"; toolTipText: "Remove"
                    onClicked: dataServer.doAction(DataServer.RemoveSelected) }
            }
        }
    }

    function updateBar() {
        var n = dataServer.selectionCount()
        addLayer.setEnabled(true)
        addTmpl.setEnabled(false)
        remove.setEnabled(n > 0)
        lock.setEnabled(n > 0)
        maskPin.setEnabled(false)
        cloneTmpl.setEnabled(true)
        var item = n === 1 ? dataServer.selectedItemAt(0) : null
        if (item && item.isSection()) {
            maskPin.setEnabled(false); maskPin.visible = false
            lock.setEnabled(true); lock.checked = item.isLocked()
            fusion.setEnabled(true); fusion.visible = true; fusion.checked = item.isFusionOfTemplates()
            addLayer.visible = true
            addTmpl.visible = false
            maskOverlay.setEnabled(true); maskOverlay.visible = true; maskOverlay.checked = !item.isMaskTransparent()
            cloneTmpl.visible = false
        } else if (item && item.isFreemesh()) {
            addTmpl.setEnabled(true); addTmpl.visible = true
            maskPin.setEnabled(true); maskPin.visible = true; maskPin.checked = item.isPinnedMask()
            lock.setEnabled(true); lock.checked = item.isLocked()
            addLayer.visible = false
            fusion.visible = false
            maskOverlay.setEnabled(true); maskOverlay.visible = true; maskOverlay.checked = !item.isMaskTransparent()
            cloneTmpl.visible = false
        } else if (item && item.isTemplate()) {
            addTmpl.setEnabled(true); addTmpl.visible = true
            maskPin.setEnabled(false); maskPin.visible = false
            lock.setEnabled(true); lock.checked = item.isLocked()
            addLayer.visible = true
            fusion.visible = false
            maskOverlay.visible = false
            cloneTmpl.visible = true; cloneTmpl.setEnabled(!item.isCloneStrokes())
        } else {
            addLayer.visible = true
            maskPin.visible = false
            maskOverlay.visible = false
            cloneTmpl.visible = false
            fusion.visible = false
        }
    }
    Connections {
        target: dataServer
        function onSelectionChanged() { layersPanel.updateBar() }
        function onUpdateUIRequest() { layersPanel.updateBar() }
        function onHideLayers() { layersPanel.state = "HIDDEN" }
        function onShowLayers() { layersPanel.state = "SHOWN" }
    }

    states: [
        State { name: "SHOWN"; PropertyChanges { target: content; opacity: 1 } },
        State { name: "HIDDEN"; PropertyChanges { target: content; opacity: 0 } },
        State { name: "DUSKY"; PropertyChanges { target: content; opacity: 0.2 } }
    ]
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 100; easing.type: Easing.InOutQuad }
    }
}
