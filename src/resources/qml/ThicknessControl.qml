import QtQuick 2.2
import com.orvane.DataProvider 1.0

// Thickness: the line width and the base width on one range. The base never
// passes the line width.
PageControl {
    id: control
    objectName: "thicknessControl"
    rowFormHeight: 32

    property double rangeMin: 0
    property double rangeMax: 2
    property bool inverted: false

    function readRange() {
        rangeMin = doubleValue(DataProvider.ThicknessMinValue)
        var max = doubleValue(DataProvider.ThicknessMaxValue)
        rangeMax = max > rangeMin ? max : rangeMin + 1
        inverted = boolValue(DataProvider.ThicknessInverted)
    }
    function writeSlider() {
        writeInEdit(function() {
            control.dataProvider.setDoubleValue(control.codeControl, DataProvider.Thickness, thicknessMax.value)
            control.dataProvider.setDoubleValue(control.codeControl, DataProvider.BaseThickness, thicknessMin.value)
        })
    }

    onValuesRead: {
        readRange()
        thicknessMax.value = doubleValue(DataProvider.Thickness)
        thicknessMin.value = Math.min(doubleValue(DataProvider.BaseThickness), thicknessMax.value)
        wedge.requestPaint()
    }
    onRowRead: {
        readRange()
        thicknessEditMax.minValue = rangeMin
        thicknessEditMax.maxValue = rangeMax
        thicknessEditMin.minValue = rangeMin
        thicknessEditMin.maxValue = rangeMax
        thicknessEditMax.value = doubleValue(DataProvider.Thickness)
        thicknessEditMin.value = doubleValue(DataProvider.BaseThickness)
        thicknessGradientBox.selectedIndex = inverted ? 1 : 0
    }
    onRowWritten: {
        dataProvider.setDoubleValue(codeControl, DataProvider.Thickness, thicknessEditMax.value)
        dataProvider.setDoubleValue(codeControl, DataProvider.BaseThickness,
                                    Math.min(thicknessEditMin.value, thicknessEditMax.value))
        dataProvider.setBoolValue(codeControl, DataProvider.ThicknessInverted, thicknessGradientBox.selectedIndex === 1)
    }
    onRulerColorChanged: wedge.requestPaint()

    SliderTrack {
        id: slider
        objectName: "thicknessSlider"
        y: control.sliderY
        width: control.width
        opacity: control.sliderOpacity
        visible: opacity > 0
        enabled: control.sliderEnabled
        Canvas {
            id: wedge
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var h = height / 4
                var m = height / 2
                var dy = h / (control.rangeMax - control.rangeMin)
                var b = thicknessMin.width / 2
                var baseX = thicknessMin.x + b
                var lineX = thicknessMax.x + thicknessMax.width / 2
                var baseH = dy * (thicknessMin.value - control.rangeMin)
                var lineH = dy * (thicknessMax.value - control.rangeMin)
                ctx.fillStyle = control.rulerColor
                ctx.beginPath()
                ctx.moveTo(b, m - baseH)
                ctx.lineTo(baseX, m - baseH)
                ctx.lineTo(lineX, m - lineH)
                ctx.lineTo(lineX, m + lineH)
                ctx.lineTo(baseX, m + baseH)
                ctx.lineTo(b, m + baseH)
                ctx.closePath()
                ctx.fill()
            }
        }
        SliderButton {
            id: thicknessMin
            objectName: "thicknessMin"
            state: control.inverted ? "BLACK_CUP" : "WHITE_CUP"
            decimals: 3
            minValue: control.rangeMin
            maxValue: control.rangeMax
            // Its bubble takes no base wider than the line: one typed wider
            // is refused, not cut down to the line width.
            maxBalloonValue: thicknessMax.value
            y: (slider.height - height) / 2
            // The base stops at the line width.
            onValueChanged: {
                if (value > thicknessMax.value) {
                    value = thicknessMax.value
                    x = thicknessMax.x
                }
                wedge.requestPaint()
            }
            onXChanged: if (x > thicknessMax.x) x = thicknessMax.x
            onEditStarted: control.startEdit()
            onEditFinished: control.writeSlider()
        }
        SliderButton {
            id: thicknessMax
            objectName: "thicknessMax"
            state: control.inverted ? "WHITE_CUP" : "BLACK_CUP"
            decimals: 3
            minValue: control.rangeMin
            maxValue: control.rangeMax
            y: (slider.height - height) / 2
            // The line width takes the base down with it.
            onValueChanged: {
                if (value < thicknessMin.value)
                    thicknessMin.value = value
                wedge.requestPaint()
            }
            onXChanged: if (x < thicknessMin.x) thicknessMin.x = x
            onEditStarted: control.startEdit()
            onEditFinished: control.writeSlider()
        }
    }

    Item {
        id: row
        objectName: "thicknessRow"
        y: (control.height - height) / 2
        width: control.width
        height: 24
        opacity: control.rowOpacity
        visible: opacity > 0
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 2
            SpinEdit {
                id: thicknessEditMax
                objectName: "thicknessEditMax"
                width: 40
                inputMask: "x.xxx"
                incriment: 0.1
                minValue: 0
                maxValue: 10
                toolTipText: "Thickness"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Canvas {
                width: 17
                height: 19
                anchors.verticalCenter: parent.verticalCenter
                property color fill: control.rulerColor
                onFillChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.fillStyle = fill
                    ctx.beginPath()
                    ctx.moveTo(4, 8); ctx.lineTo(10, 5); ctx.lineTo(10, 11)
                    ctx.closePath()
                    ctx.fill()
                }
            }
            SpinEdit {
                id: thicknessEditMin
                objectName: "thicknessEditMin"
                width: 40
                inputMask: "x.xxx"
                incriment: 0.1
                minValue: 0
                maxValue: 10
                toolTipText: "Base Thickness"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Item {
                width: 17
                height: 19
                anchors.verticalCenter: parent.verticalCenter
                Rectangle { x: 4; y: 5; width: 6; height: 6; color: control.rulerColor }
            }
            ItemsListBox {
                id: thicknessGradientBox
                objectName: "thicknessGradientBox"
                width: 24
                anchors.verticalCenter: parent.verticalCenter
                model: [ { itemId: 0, icon: "images/thickness_wb.png" },
                         { itemId: 1, icon: "images/thickness_bw.png" } ]
                onComboClicked: control.rowEdited = true
            }
        }
        ButtonApply {
            anchors.right: parent.right
            anchors.rightMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            onChangesApply: control.toggleForm()
        }
    }
}
