import QtQuick 2.2

Item {
    id: box
    property bool checked: false
    property alias text: label.text
    property string toolTipText: ""

    signal editingFinished()

    width: 50
    height: 20
    state: checked ? "CHECKED" : "UNCHECKED"

    Image {

        cache: false
        id: mark
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
        source: box.checked ? "images/soda/check_box_checked.png" : "images/soda/check_box_unchecked.png"
        opacity: area.containsMouse ? 1 : 0.8
    }
    TextInput {
        id: label
        anchors.left: mark.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        readOnly: true
        activeFocusOnPress: false
        color: "#babfc9"
        font.pixelSize: 10
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            box.checked = !box.checked
            box.editingFinished()
        }
        onEntered: if (box.toolTipText !== "") tipTimer.restart()
        onExited: { tipTimer.stop(); tip.hide() }
    }
    Timer {
        id: tipTimer
        interval: 1000
        onTriggered: tip.show()
    }
    ToolTip {
        id: tip
        y: -20
        text: box.toolTipText
    }
    states: [ State { name: "CHECKED" }, State { name: "UNCHECKED" } ]
}
