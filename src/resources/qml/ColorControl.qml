import QtQuick 2.2
import com.orvane.DataProvider 1.0
import com.orvane.DataServer 1.0

// Colour: black, white or the group's own colour. Picking the own colour asks
// the main window for a colour instead of writing a mode.
PageControl {
    id: control
    objectName: "colorControl"
    rowFormHeight: 32
    expandable: false

    property int mode: 0
    property color ownColor: "white"

    function choose(m) {
        if (!dataProvider || !groupEnabled)
            return
        if (m === 2) {
            var corner = slider.mapToItem(null, 0, 0)
            dataProvider.changeColors(codeControl, DataServer.PropertiesPanel, Math.round(corner.x), Math.round(corner.y))
            return
        }
        mode = m
        writeInEdit(function() { control.dataProvider.setIntValue(control.codeControl, DataProvider.ColorMode, m) })
    }

    onValuesRead: {
        mode = intValue(DataProvider.ColorMode)
        ownColor = mode === 2 ? rulerColor : "white"
    }
    onRowRead: colorEdit.text = String(rulerColor)

    Item {
        id: slider
        objectName: "colorSlider"
        y: control.sliderY
        width: control.width
        height: 24
        opacity: control.sliderOpacity
        visible: opacity > 0
        enabled: control.groupEnabled
        Item {
            width: 76
            height: 24
            anchors.centerIn: parent
            Repeater {
                model: [ { name: "colorBlack", fill: "black" }, { name: "colorWhite", fill: "white" },
                         { name: "colorPalette", fill: "" } ]
                Item {
                    objectName: modelData.name
                    readonly property color fill: modelData.fill === "" ? control.ownColor : modelData.fill
                    x: 2 + index * 24
                    width: 24
                    height: 24
                    Rectangle {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        radius: 9
                        color: "transparent"
                        border.width: 2
                        border.color: parent.fill
                        visible: control.mode === index
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: swatchMouse.containsMouse ? 14 : 12
                        height: width
                        radius: width / 2
                        color: parent.fill
                        opacity: index === 2 ? 0.5 : 1
                    }
                    MouseArea {
                        id: swatchMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: control.choose(index)
                    }
                }
            }
        }
    }

    Item {
        id: row
        objectName: "colorRow"
        y: 3
        width: control.width
        height: 24
        opacity: control.rowOpacity
        visible: opacity > 0
        // Shows the group's colour; the row writes nothing.
        TextInput {
            id: colorEdit
            objectName: "colorEdit"
            width: 40
            anchors.centerIn: parent
            readOnly: true
            color: "#babfc9"
            font.pixelSize: 10
        }
    }
}
