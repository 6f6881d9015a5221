import QtQuick 2.2
import com.orvane.ModelItem 1.0

Rectangle {
    id: preview
    property ModelItem modelItem: null
    // A row shows another layer after a rebuild that moved the rows: the
    // mark is read from whatever item the row holds now, so it stays a
    // binding and the item's signal only asks for it to be read again.
    property int visibleSerial: 0
    readonly property bool hiddenObject: visibleSerial, modelItem ? !modelItem.isVisible() : false

    color: "lightgray"
    clip: true

    function reload() {
        picture.source = ""
        if (modelItem)
            picture.source = "image://previews/" + modelItem.objectId()
    }
    onModelItemChanged: reload()

    Connections {
        target: preview.modelItem
        function onPreviewChanged() { preview.reload() }
        function onVisibleChanged() { preview.visibleSerial++ }
    }
    Image {
        id: picture
        anchors.fill: parent
        cache: false
        sourceSize: Qt.size(width, height)
    }
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.5
        visible: preview.hiddenObject
    }
    Image {
        objectName: "hiddenMark"
        anchors.centerIn: parent
        source: "images/soda/eye.png"
        visible: preview.hiddenObject
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (preview.modelItem) preview.modelItem.setVisible(!preview.modelItem.isVisible())
    }
}
