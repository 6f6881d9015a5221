import QtQuick 2.2

// A drop-down list box. The list itself is the enclosing panel's single
// drop-down (items dropDown and dropDownListView of the root groupPanel).
Rectangle {
    id: box
    property var model
    property int itemId: -1
    property int selectedIndex: 0
    property bool activeConnections: false

    signal comboClicked()

    width: 40
    height: 20
    radius: 4
    color: "#3f434f"
    border.width: 1
    border.color: "#393d49"

    function count() {
        if (!model)
            return 0
        return model.count !== undefined ? model.count : model.length
    }
    function entry(i) {
        return model.get !== undefined ? model.get(i) : model[i]
    }
    function updateSelectedItem() {
        if (selectedIndex < 0 || selectedIndex >= count())
            return
        var e = entry(selectedIndex)
        label.text = e.itemText === undefined ? "" : e.itemText
        picture.source = label.text === "" && e.icon !== undefined ? e.icon : ""
        itemId = e.itemId
    }
    onSelectedIndexChanged: updateSelectedItem()
    onModelChanged: updateSelectedItem()
    Component.onCompleted: updateSelectedItem()

    Text {
        id: label
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 10
        color: "#babfc9"
    }
    Image {
        cache: false
        id: picture
        anchors.centerIn: parent
        visible: label.text === ""
    }

    // The enclosing panel is found by name: ids of its document are not in
    // this document's scope.
    property Item panel: null
    function findPanel() {
        for (var p = box.parent; p; p = p.parent)
            if (p.objectName === "groupPanel")
                return p
        return null
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            box.panel = box.findPanel()
            if (!box.panel)
                return
            var dropDown = box.panel.dropDown
            var dropDownListView = box.panel.dropDownListView
            box.activeConnections = true
            var n = box.count()
            var pos = box.mapToItem(box.panel, 0, 0)
            dropDownListView.model = box.model
            dropDownListView.currentIndex = box.selectedIndex
            dropDown.height = 20 * n
            dropDown.width = box.width
            dropDown.x = pos.x
            dropDown.y = pos.y - (10 * n - 10)
            dropDown.visible = true
            dropDown.forceActiveFocus()
        }
    }
    Connections {
        target: box.activeConnections && box.panel ? box.panel.dropDown : null
        function onIndexChosen(index) {
            box.activeConnections = false
            box.selectedIndex = index
            box.comboClicked()
        }
        // Closed without a pick: the next pick in the list belongs to the
        // box that opens it then, not to this one.
        function onVisibleChanged() {
            if (box.panel && !box.panel.dropDown.visible)
                box.activeConnections = false
        }
    }
}
