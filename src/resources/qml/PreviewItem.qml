import QtQuick 2.2
import com.orvane.ModelItem 1.0

Rectangle {
    id: preview
    property ModelItem modelItem: null
    property bool hiddenObject: modelItem ? !modelItem.isVisible() : false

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
        function onVisibleChanged() { preview.hiddenObject = !preview.modelItem.isVisible() }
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
        anchors.centerIn: parent
        source: "images/soda/eye.png"
        visible: preview.hiddenObject
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (preview.modelItem) preview.modelItem.setVisible(!preview.modelItem.isVisible())
    }
}
