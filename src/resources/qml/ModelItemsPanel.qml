import QtQuick 2.2
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0

// The layer list: one row per row of the bridge, kept in step with its signals.
FocusScope {
    id: rowsPanel
    property alias list: listView
    property alias rows: rowsModel
    // The drop found by the last drag move: "before", "after", "into" or "".
    property string dropKind: ""
    property ModelItem dropTarget: null

    ListModel { id: rowsModel }

    // Rows whose three roles did not change are left alone: a command on a big
    // project rewrites only the rows it touched. The comparison reads a plain
    // copy of the roles; reading them back from the list model costs more than
    // writing them. After the bridge's next rebuild only the rows it reports
    // changed, and those this panel wrote itself since, need reading at all.
    property var mirror: []
    property int seenSerial: -1
    property var touched: ({})
    function updateRow(i, item, shown, level) {
        var old = mirror[i]
        if (!old || old.item !== item) {
            rowsModel.set(i, { visible: shown, level: level, modelItem: item })
            mirror[i] = { item: item, shown: shown, level: level }
            return
        }
        if (old.shown !== shown) {
            rowsModel.setProperty(i, "visible", shown)
            old.shown = shown
        }
        if (old.level !== level) {
            rowsModel.setProperty(i, "level", level)
            old.level = level
        }
    }
    function readRow(i) {
        updateRow(i, dataServer.modelItemAt(i), dataServer.modelItemAtIsShown(i), dataServer.modelItemAtLevel(i))
    }
    function updateRows() {
        var n = dataServer.modelItemsCount()
        var serial = dataServer.rowsSerial()
        var changes = dataServer.changedRows()
        var mine = touched
        touched = ({})
        var next = seenSerial + 1
        seenSerial = serial
        if (changes !== undefined && changes !== null && serial === next
                && rowsModel.count === n && mirror.length === n) {
            for (var c = 0; c < changes.length; ++c) {
                readRow(changes[c])
                delete mine[changes[c]]
            }
            for (var key in mine)
                if (key < n)
                    readRow(Number(key))
            return
        }
        while (rowsModel.count > n)
            rowsModel.remove(rowsModel.count - 1)
        mirror.length = Math.min(mirror.length, rowsModel.count)
        for (var i = 0; i < n; ++i) {
            var item = dataServer.modelItemAt(i)
            var shown = dataServer.modelItemAtIsShown(i)
            var level = dataServer.modelItemAtLevel(i)
            if (i >= rowsModel.count) {
                rowsModel.append({ visible: shown, level: level, modelItem: item })
                mirror[i] = { item: item, shown: shown, level: level }
                continue
            }
            updateRow(i, item, shown, level)
        }
    }
    function goToSelection() {
        if (dataServer.selectionCount() <= 0)
            return
        for (var i = 0; i < mirror.length; ++i) {
            var item = mirror[i].item
            if (item && item.isSelected()) {
                for (var p = item.parentItem(); p; p = p.parentItem())
                    p.expand()
                listView.currentIndex = i
                return
            }
        }
    }
    function setShown(index, shown) {
        rowsModel.setProperty(index, "visible", shown)
        if (mirror[index])
            mirror[index].shown = shown
        // The bridge does not know of this write: the row is read again at
        // the next update even when the bridge reports it unchanged.
        touched[index] = true
    }
    function closeRow(index) {
        var level = rowsModel.get(index).level
        rowsModel.get(index).modelItem.setClosed(true)
        for (var i = index + 1; i < rowsModel.count && rowsModel.get(i).level > level; ++i)
            setShown(i, false)
    }
    function openRow(index) {
        var level = rowsModel.get(index).level
        rowsModel.get(index).modelItem.setClosed(false)
        for (var i = index + 1; i < rowsModel.count && rowsModel.get(i).level > level; ++i)
            if (rowsModel.get(i).level === level + 1)
                setShown(i, true)
    }

    Connections {
        target: dataServer
        function onModelInstalled() { rowsModel.clear(); rowsPanel.mirror = []; rowsPanel.seenSerial = -1; rowsPanel.updateRows() }
        function onModelChanged() { rowsPanel.updateRows(); rowsPanel.goToSelection() }
        function onSelectionChanged() { rowsPanel.goToSelection() }
    }
    Component.onCompleted: { updateRows(); goToSelection() }

    // Where an object of D's kind may live: templates in free meshes, free
    // meshes in sections, sections in sections. An owner inside D itself is no
    // place either: the bridge refuses both, so the panel offers neither.
    function canOwn(owner, d) {
        if (!owner || !d)
            return false
        for (var p = owner; p; p = p.parentItem())
            if (p === d)
                return false
        if (d.isTemplate())
            return owner.isFreemesh()
        if (d.isFreemesh())
            return owner.isSection()
        return owner.isSection()
    }
    function findDrop(d, h, p) {
        var isOpen = !h.isClosed()
        var intoZone = (d.isTemplate() && h.isFreemesh() && isOpen) || (d.isFreemesh() && h.isSection() && isOpen)
        var compatible = (d.isTemplate() && (h.isFreemesh() || h.isTemplate()))
                || (d.isFreemesh() && (h.isSection() || h.isFreemesh()))
                || (d.isSection() && (h.isSection() || (h.isFreemesh() && h.level() <= d.level())))
        var owner = h.parentItem()
        if (p < 0.3) {
            if (!intoZone && compatible && canOwn(owner, d))
                return { kind: "after", line: "top" }
        } else if (p > 0.7) {
            if (intoZone && canOwn(h, d))
                return { kind: "into", line: "bottom" }
            if (!intoZone && compatible && canOwn(owner, d))
                return { kind: "before", line: "bottom" }
        }
        if (((d.isTemplate() && h.isFreemesh()) || (d.isFreemesh() && h.isSection())
             || (d.isSection() && h.isSection() && h !== d)) && canOwn(h, d))
            return { kind: "into", line: "middle" }
        return { kind: "", line: "" }
    }
    function dragMove(row, pos) {
        dataServer.notifyDragStarted()
        dragFrame.visible = true
        dragFrame.width = row.width
        dragFrame.height = row.height
        dragFrame.x = 0
        dragFrame.y = pos.y - row.height / 2
        if (pos.y < 0)
            listView.contentY = Math.max(0, listView.contentY + pos.y)
        else if (pos.y > listView.height)
            listView.contentY += pos.y - listView.height
        var index = listView.indexAt(10, pos.y + listView.contentY)
        dropKind = ""
        dropTarget = null
        dropLine.visible = false
        if (index < 0)
            return
        var h = rowsModel.get(index).modelItem
        var hRow = listView.itemAt(10, pos.y + listView.contentY)
        if (!h || !hRow || !hRow.shown)
            return
        var inRow = (pos.y + listView.contentY - hRow.y) / hRow.height
        var drop = findDrop(row.modelItem, h, inRow)
        if (drop.kind === "")
            return
        dropKind = drop.kind
        dropTarget = h
        var top = hRow.y - listView.contentY
        dropLine.visible = true
        dropLine.x = drop.line === "middle" ? 16 : 0
        dropLine.width = drop.line === "middle" ? hRow.width - 24 : hRow.width
        dropLine.y = drop.line === "top" ? top - 2 : drop.line === "bottom" ? top + hRow.height - 2
                                                    : top + hRow.height / 2 - 2
    }
    function dragRelease(row) {
        dragFrame.visible = false
        dropLine.visible = false
        var d = row.modelItem
        if (dropTarget && d) {
            if (dropKind === "before")
                dataServer.insertBefore(d, dropTarget)
            else if (dropKind === "after")
                dataServer.insertAfter(d, dropTarget)
            else if (dropKind === "into")
                dataServer.insertTo(d, dropTarget)
        }
        dropKind = ""
        dropTarget = null
        dataServer.notifyDragFinished()
    }

    ListView {
        id: listView
        objectName: "layersList"
        anchors.fill: parent
        anchors.topMargin: 2
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        model: rowsModel
        delegate: LayerRow {
            modelItem: model.modelItem
            level: model.level
            shown: model.visible
            panel: rowsPanel
            onClosed: rowsPanel.closeRow(index)
            onOpened: rowsPanel.openRow(index)
        }
        Keys.onPressed: {
            if (dataServer.selectionCount() <= 0)
                return
            // The bridge tells of a selection made on the canvas a moment
            // later; a key pressed in between acts on the row now selected,
            // not on the one selected before.
            rowsPanel.goToSelection()
            var current = listView.currentIndex >= 0 && listView.currentIndex < rowsModel.count
                    ? rowsModel.get(listView.currentIndex).modelItem : null
            var shift = (event.modifiers & Qt.ShiftModifier) !== 0
            if (event.key === Qt.Key_Escape) {
                dataServer.unselectAll()
            } else if (event.key === Qt.Key_Down && current) {
                dataServer.selectNext(current, shift)
            } else if (event.key === Qt.Key_Up && current) {
                dataServer.selectPrev(current, shift)
            } else if (event.key === Qt.Key_Right && current) {
                current.expand()
            } else if (event.key === Qt.Key_Left && current) {
                current.close()
                rowsPanel.updateRows()
                rowsPanel.goToSelection()
            } else {
                return
            }
            event.accepted = true
        }
    }
    Rectangle {
        id: dragFrame
        visible: false
        color: "transparent"
        border.color: "blue"
        border.width: 2
        opacity: 0.6
    }
    Rectangle {
        id: dropLine
        objectName: "dropLine"
        visible: false
        height: 4
        color: "blue"
    }
}
