import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The Properties panel: one section per control provider, in the bridge's
// order.
Rectangle {
    id: groupPanel
    width: 220
    height: 600
    color: "#434650"

    property var providers: []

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
        Keys.onEscapePressed: visible = false
    }
}
