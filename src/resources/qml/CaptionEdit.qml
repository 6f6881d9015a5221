import QtQuick 2.2
import com.orvane.DataServer 1.0
import com.orvane.ModelItem 1.0

// A row's caption with renaming in place.
Item {
    id: edit
    property ModelItem modelItem: null
    property bool selectedRow: false
    // EditingStarted went to the bridge and its EditingFinished is still owed.
    property bool editingAnnounced: false

    height: 20
    state: "NORMAL"

    function refill() {
        var c = modelItem ? modelItem.caption() : ""
        caption.text = c
        field.text = c
    }
    onModelItemChanged: refill()
    onStateChanged: {
        refill()
        if (state === "EDIT") {
            editingAnnounced = true
            dataServer.doAction(DataServer.EditingStarted)
            focusTimer.restart()
        } else {
            focusTimer.stop()
            finishEditing()
        }
    }
    function finishEditing() {
        if (!editingAnnounced)
            return
        editingAnnounced = false
        dataServer.doAction(DataServer.EditingFinished)
    }
    // A row rebuilt or removed while renaming must still give the canvas its keys back.
    Component.onDestruction: finishEditing()

    function accept() {
        if (modelItem && field.text !== caption.text)
            modelItem.setCaption(field.text)
        caption.text = modelItem ? modelItem.caption() : field.text
        state = "NORMAL"
    }

    Connections {
        target: edit.modelItem
        function onEditCaptionRequest() { if (edit.state === "NORMAL") edit.state = "EDIT" }
        function onSelectedChanged() { edit.state = "NORMAL" }
    }
    Timer {
        id: focusTimer
        interval: 200
        onTriggered: {
            field.forceActiveFocus()
            field.selectAll()
        }
    }
    Text {
        id: caption
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        color: edit.selectedRow ? "#30343a" : "#dcdfe9"
        elide: Text.ElideMiddle
        visible: edit.state === "NORMAL"
    }
    Rectangle {
        id: frame
        visible: edit.state === "EDIT"
        anchors.verticalCenter: parent.verticalCenter
        x: -3
        width: Math.min(edit.width + 6, frameWidth)
        height: parent.height
        radius: 4
        color: "transparent"
        border.color: "blue"
        border.width: 2
        opacity: 0.5
        property real frameWidth: field.contentWidth + 12
    }
    TextInput {
        id: field
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        visible: edit.state === "EDIT"
        enabled: visible
        font.pixelSize: 12
        color: "black"
        selectionColor: "lightgray"
        clip: true
        onTextChanged: widthTimer.restart()
        Keys.onReturnPressed: edit.accept()
        Keys.onEnterPressed: edit.accept()
        Keys.onEscapePressed: { field.text = caption.text; edit.state = "NORMAL" }
        onActiveFocusChanged: {
            if (!activeFocus && edit.state === "EDIT") {
                if (field.text !== caption.text && edit.modelItem)
                    edit.modelItem.setCaption(field.text)
                edit.state = "NORMAL"
            }
        }
    }
    Timer {
        id: widthTimer
        interval: 10
        onTriggered: frame.frameWidth = field.contentWidth + 12
    }
    states: [ State { name: "NORMAL" }, State { name: "EDIT" } ]
}
