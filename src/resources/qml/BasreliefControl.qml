import QtQuick 2.2
import com.orvane.DataProvider 1.0

// Bas-relief: the rise (off at 0) and the smoothing of the embossed lines.
PageControl {
    id: control
    objectName: "basreliefControl"
    rowFormHeight: 64
    featureSwitched: true

    property double front: 0

    // A rise beyond the range widens it to the next whole number and one.
    function fitRise(rise) {
        if (Math.abs(rise) > embossRise.maxValue) {
            var r = Math.ceil(Math.abs(rise)) + 1
            embossRise.minValue = -r
            embossRise.maxValue = r
        }
    }
    function fitSmooth(smooth) {
        if (smooth > embossSmooth.maxValue)
            embossSmooth.maxValue = 1.5 * smooth
    }
    function writeSlider() {
        var on = !embossRise.isOff
        writeInEdit(function() {
            if (on) {
                control.dataProvider.setDoubleValue(control.codeControl, DataProvider.BasreliefRise, embossRise.value)
                control.dataProvider.setIntValue(control.codeControl, DataProvider.BasreliefSmooth,
                                                 Math.round(embossSmooth.value))
                control.dataProvider.setIntValue(control.codeControl, DataProvider.BasreliefFront, Math.round(control.front))
            }
            control.dataProvider.setBoolValue(control.codeControl, DataProvider.BasreliefEnabled, on)
        })
    }

    onValuesRead: {
        featureOn = boolValue(DataProvider.BasreliefEnabled)
        var rise = doubleValue(DataProvider.BasreliefRise)
        fitRise(rise)
        var smooth = intValue(DataProvider.BasreliefSmooth)
        fitSmooth(smooth)
        front = intValue(DataProvider.BasreliefFront)
        embossRise.value = featureOn ? rise : 0
        embossSmooth.value = smooth
        riseLine.requestPaint()
    }
    onRowRead: {
        embossRisePrm.value = doubleValue(DataProvider.BasreliefRise)
        embossSmoothEdit.value = intValue(DataProvider.BasreliefSmooth)
        embossShift.value = intValue(DataProvider.BasreliefFront)
        embossTrembling.value = doubleValue(DataProvider.BasreliefRandom)
    }
    onRowWritten: {
        dataProvider.setDoubleValue(codeControl, DataProvider.BasreliefRise, embossRisePrm.value)
        dataProvider.setIntValue(codeControl, DataProvider.BasreliefSmooth, Math.round(embossSmoothEdit.value))
        dataProvider.setIntValue(codeControl, DataProvider.BasreliefFront, Math.round(embossShift.value))
        dataProvider.setDoubleValue(codeControl, DataProvider.BasreliefRandom, embossTrembling.value)
    }
    onRulerColorChanged: riseLine.requestPaint()

    SliderTrack {
        id: slider
        objectName: "basreliefSlider"
        y: control.sliderY
        width: control.width
        middleBar: true
        lineColor: "#434650"
        opacity: control.sliderOpacity
        visible: opacity >= 1
        enabled: control.sliderEnabled
        Item {
            id: riseHalf
            width: slider.width / 2 - 3
            height: slider.height
            Canvas {
                id: riseLine
                anchors.fill: parent
                visible: control.groupEnabled
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var w = width
                    var b = embossRise.width / 2
                    var m = height / 2
                    var r = b * embossRise.value / (embossRise.maxValue - embossRise.minValue)
                    var f = w / 2 + w * control.front / 200
                    var s = 0.2 * w * embossSmooth.value / (embossSmooth.maxValue - embossSmooth.minValue)
                    ctx.strokeStyle = control.rulerColor
                    ctx.lineWidth = 2.5
                    ctx.beginPath()
                    ctx.moveTo(b, m - r)
                    ctx.lineTo(f - s, m - r)
                    ctx.lineTo(f + s, m + r)
                    ctx.lineTo(w - b, m + r)
                    ctx.stroke()
                }
            }
            SliderButton {
                id: embossRise
                objectName: "embossRise"
                state: "BW_CUP"
                decimals: 2
                minValue: -2
                maxValue: 2
                minBalloonValue: -10
                maxBalloonValue: 10
                offEnabled: true
                offValue: 0
                y: (slider.height - height) / 2
                onValueChanged: riseLine.requestPaint()
                onEditStarted: control.startEdit()
                onEditFinished: control.writeSlider()
            }
        }
        Item {
            id: smoothHalf
            x: slider.width / 2 + 3
            width: slider.width / 2 - 3
            height: slider.height
            SmoothCanvas {
                anchors.fill: parent
                lineColor: control.rulerColor
                visible: control.featureOn
            }
            SliderButton {
                id: embossSmooth
                objectName: "embossSmooth"
                state: "WHITE_CUP"
                minValue: 0
                maxValue: 20
                y: (slider.height - height) / 2
                visible: !embossRise.isOff
                enabled: !embossRise.isOff
                onValueChanged: riseLine.requestPaint()
                onEditStarted: control.startEdit()
                onEditFinished: control.writeSlider()
            }
        }
    }

    Item {
        id: row
        objectName: "basreliefRow"
        y: 3
        width: control.width
        height: 60
        opacity: control.rowOpacity
        visible: opacity > 0
        RowFrame { anchors.fill: parent }
        Row {
            y: 6
            anchors.right: parent.right
            anchors.rightMargin: 8
            layoutDirection: Qt.RightToLeft
            enabled: control.featureOn
            SpinEdit {
                id: embossTrembling
                objectName: "embossTrembling"
                width: 38
                decimals: 2
                inputMask: "xxxx"
                incriment: 0.1
                minValue: 0
                maxValue: 100
                toolTipText: "Trembling"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_cup_bsrlf_trembling_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
            SpinEdit {
                id: embossRisePrm
                objectName: "embossRisePrm"
                width: 38
                decimals: 2
                inputMask: "#xxxx"
                incriment: 0.1
                minValue: -10
                maxValue: 10
                toolTipText: "Rise"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_cup_bsrlf_rise_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            y: 31
            anchors.right: parent.right
            anchors.rightMargin: 8
            layoutDirection: Qt.RightToLeft
            enabled: control.featureOn
            SpinEdit {
                id: embossShift
                objectName: "embossShift"
                visible: false
                width: 38
                inputMask: "#xx"
                minValue: -100
                maxValue: 100
                toolTipText: "Shift"
            }
            Image { visible: false; cache: false; source: "images/slider_button_cup_bsrlf_shift_8x19_1.png" }
            SpinEdit {
                id: embossSmoothEdit
                objectName: "embossSmooth"
                width: 38
                inputMask: "xx"
                minValue: 0
                maxValue: 20
                toolTipText: "Smooth"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_cup_bsrlf_smooth_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
        }
        ButtonApply {
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            onChangesApply: control.toggleForm()
        }
    }
}
