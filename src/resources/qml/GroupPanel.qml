import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The Properties panel: one section per control provider, in the bridge's
// order.
Rectangle {
    id: groupPanel
    objectName: "groupPanel"
    width: 220
    height: 600
    color: "#434650"

    property var providers: []
    // The list boxes of the pages open this one list.
    property alias dropDown: dropDown
    property alias dropDownListView: dropDownListView

    Component.onCompleted: {
        var list = []
        for (var i = 0; i < dataServer.getPanelsCount(); ++i) {
            var provider = dataServer.getDataProvider(i)
            if (provider)
                list.push(provider)
        }
        providers = list
    }

    ListView {
        id: sections
        objectName: "sections"
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        cacheBuffer: 1000
        model: providers
        delegate: CombinedPanel {
            width: sections.width
            dataProvider: modelData
            onResizeStarted: sections.interactive = false
            onResizeFinished: sections.interactive = true
        }
    }

    // The drop-down list the panel's list boxes open.
    Rectangle {
        id: dropDown
        objectName: "dropDown"
        width: 60
        height: 0
        visible: false
        radius: 4
        color: "#3f434f"
        border.color: "#393d49"
        focus: visible
        z: 10
        signal indexChosen(int index)
        Keys.onEscapePressed: visible = false
        onVisibleChanged: if (!visible) dropDownListView.model = null
        ListView {
            id: dropDownListView
            objectName: "dropDownList"
            anchors.fill: parent
            interactive: false
            clip: true
            highlight: Rectangle { radius: 4; color: "#677992" }
            highlightMoveDuration: 0
            delegate: Item {
                readonly property var entry: modelData !== undefined ? modelData : model
                objectName: "dropDownRow_" + index
                width: dropDownListView.width
                height: 20
                Image {
                    anchors.centerIn: parent
                    cache: false
                    visible: entry.icon !== undefined && entry.icon !== ""
                    source: visible ? entry.icon : ""
                }
                Text {
                    x: 5
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.itemText !== undefined
                    text: visible ? entry.itemText : ""
                    color: "white"
                    font.pixelSize: 10
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: dropDownListView.currentIndex = index
                    onClicked: {
                        // Closing the list takes its model and so this row
                        // away: the pick is handed on first.
                        var chosen = index
                        dropDown.indexChosen(chosen)
                        dropDown.visible = false
                    }
                }
            }
        }
    }
    // A click anywhere else closes the open list.
    MouseArea {
        anchors.fill: parent
        z: 9
        visible: dropDown.visible
        onPressed: dropDown.visible = false
    }
}
