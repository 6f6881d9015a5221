import QtQuick 2.2

// One template kind in the chooser: its picture, ringed when current.
Item {
    id: kindButton
    property int index: -1
    property int typeCode: 0
    property bool selected: false

    signal clicked(int index)

    objectName: "template_" + typeCode
    width: 29
    height: 33
    opacity: 0.9

    Image {
        anchors.centerIn: parent
        // A button not yet given a kind asks the provider for nothing.
        source: kindButton.typeCode > 0 ? "image://previews/tmplicon-" + kindButton.typeCode : ""
    }
    Rectangle {
        width: 32
        height: 32
        x: (parent.width - width) / 2 - 1.5
        y: (parent.height - height) / 2 - (devicePixelRatio === 2 ? 0 : 0.5)
        radius: 16.5
        color: "transparent"
        border.width: 2
        border.color: "white"
        visible: kindButton.selected
    }
    MouseArea {
        anchors.fill: parent
        onClicked: kindButton.clicked(kindButton.index)
    }
}
