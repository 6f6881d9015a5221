import QtQuick 2.2

// The halftone items of one template: a picture per item, then the "add" and
// "remove" cells. Backspace or Delete removes the current item.
Item {
    id: itemsList
    property int objectId: -1

    width: 120
    height: 32

    function refill() {
        itemsModel.clear()
        list.currentIndex = -1
        var item = objectId >= 0 ? dataServer.modelItemByObjectId(objectId) : null
        if (item) {
            for (var i = 0; i < item.halftoneItemsCount(); ++i)
                itemsModel.append({ kind: "item", picture: "image://previews/hfitem-" + objectId + "-"
                                        + item.halftoneItemIdAt(i) + "-" + i })
        }
        itemsModel.append({ kind: "add", picture: "" })
        itemsModel.append({ kind: "remove", picture: "" })
        list.currentIndex = -1
    }
    function currentItemIndex() {
        return list.currentIndex >= 0 && list.currentIndex < itemsModel.count
                && itemsModel.get(list.currentIndex).kind === "item" ? list.currentIndex : -1
    }
    function removeCurrent() {
        var index = currentItemIndex()
        if (index >= 0)
            dataServer.removeHalftoneItem(index, objectId)
    }

    onObjectIdChanged: refill()
    Component.onCompleted: refill()

    ListModel { id: itemsModel }

    ListView {
        id: list
        objectName: "halftoneItems"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 2
        clip: true
        currentIndex: -1
        highlightFollowsCurrentItem: true
        highlight: Rectangle { width: 24; height: 24; radius: 3; color: "#677992" }
        model: itemsModel
        Keys.onPressed: {
            if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
                itemsList.removeCurrent()
                event.accepted = true
            }
        }
        delegate: Item {
            id: cell
            width: 24
            height: 24
            visible: model.kind !== "remove" || itemsList.currentItemIndex() >= 0
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: 4
                color: "white"
                opacity: 0.6
                visible: model.kind === "item"
            }
            Image {
                anchors.centerIn: parent
                height: parent.height
                fillMode: Image.PreserveAspectFit
                source: model.picture
                visible: model.kind === "item"
            }
            MouseArea {
                anchors.fill: parent
                visible: model.kind === "item"
                onClicked: {
                    list.currentIndex = index
                    list.forceActiveFocus()
                }
            }
            AddHalftoneItemButton {
                visible: model.kind !== "item"
                objectId: itemsList.objectId
                state: model.kind === "remove" ? "MINUS" : "PLUS"
                onClicked: {
                    if (model.kind === "add")
                        dataServer.requestAddHalftoneItemTo(itemsList.currentItemIndex(), itemsList.objectId)
                    else
                        itemsList.removeCurrent()
                }
            }
        }
    }
}
