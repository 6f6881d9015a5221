import QtQuick 2.2
import com.orvane.DataProvider 1.0

// Style: the terminal length and the smoothing of the thickness, and in the
// row the ends and curvature of the strokes.
PageControl {
    id: control
    objectName: "styleControl"
    rowFormHeight: 64

    function writeSlider() {
        writeInEdit(function() {
            control.dataProvider.setDoubleValue(control.codeControl, DataProvider.TerminalNodes, terminalButton.value)
            control.dataProvider.setIntValue(control.codeControl, DataProvider.SmoothThickness,
                                             Math.round(smoothButton.value))
        })
    }
    function pick(box, id) { box.selectedIndex = Math.max(0, intValue(id)) }

    onValuesRead: {
        var max = doubleValue(DataProvider.TerminalNodesMax)
        terminalButton.maxValue = max > 0 ? max : 5
        terminalButton.value = doubleValue(DataProvider.TerminalNodes)
        smoothButton.value = intValue(DataProvider.SmoothThickness)
        taper.requestPaint()
    }
    onRowRead: {
        var max = doubleValue(DataProvider.TerminalNodesMax)
        styleTerminalLength.maxValue = max > 0 ? max : 5
        styleTerminalLength.value = doubleValue(DataProvider.TerminalNodes)
        styleSmooth.value = intValue(DataProvider.SmoothThickness)
        pick(styleCompensate, DataProvider.ThickCup)
        pick(styleDashesCup, DataProvider.DashesCup)
        pick(styleCupBack, DataProvider.CurveCupBack)
        pick(styleCupFront, DataProvider.CurveCupFront)
        pick(styleCurvature, DataProvider.ThicknessCurvature)
    }
    onRowWritten: {
        dataProvider.setDoubleValue(codeControl, DataProvider.TerminalNodes, styleTerminalLength.value)
        dataProvider.setIntValue(codeControl, DataProvider.SmoothThickness, Math.round(styleSmooth.value))
        dataProvider.setIntValue(codeControl, DataProvider.ThicknessCurvature, styleCurvature.itemId)
        dataProvider.setIntValue(codeControl, DataProvider.CurveCupFront, styleCupFront.itemId)
        dataProvider.setIntValue(codeControl, DataProvider.CurveCupBack, styleCupBack.itemId)
        dataProvider.setIntValue(codeControl, DataProvider.ThickCup, styleCompensate.itemId)
        dataProvider.setIntValue(codeControl, DataProvider.DashesCup, styleDashesCup.itemId)
    }
    onRulerColorChanged: taper.requestPaint()

    SliderTrack {
        id: slider
        objectName: "styleSlider"
        y: control.sliderY
        width: control.width
        middleBar: true
        lineColor: "#444751"
        opacity: control.sliderOpacity
        visible: opacity > 0
        enabled: control.sliderEnabled
        Item {
            id: terminalHalf
            width: slider.width / 2 - 3
            height: slider.height
            Canvas {
                id: taper
                anchors.fill: parent
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var b = terminalButton.width / 2
                    var m = height / 2
                    var end = Math.min(terminalButton.x + b, width - b)
                    ctx.fillStyle = control.rulerColor
                    ctx.beginPath()
                    ctx.moveTo(b, m)
                    ctx.lineTo(end, m - 3.5)
                    ctx.lineTo(width - b, m - 3.5)
                    ctx.lineTo(width - b, m + 3.5)
                    ctx.lineTo(end, m + 3.5)
                    ctx.closePath()
                    ctx.fill()
                }
            }
            SliderButton {
                id: terminalButton
                objectName: "styleTerminal"
                state: "WHITE_CUP"
                decimals: 1
                minValue: 0
                maxValue: 5
                y: (slider.height - height) / 2
                onXChanged: taper.requestPaint()
                onEditStarted: control.startEdit()
                onEditFinished: control.writeSlider()
            }
        }
        Item {
            x: slider.width / 2 + 3
            width: slider.width / 2 - 3
            height: slider.height
            SmoothCanvas {
                anchors.fill: parent
                lineColor: control.rulerColor
            }
            SliderButton {
                id: smoothButton
                objectName: "styleSmoothButton"
                state: "WHITE_CUP"
                minValue: 0
                maxValue: 20
                y: (slider.height - height) / 2
                onEditStarted: control.startEdit()
                onEditFinished: control.writeSlider()
            }
        }
    }

    Item {
        id: row
        objectName: "styleRow"
        y: 3
        width: control.width
        height: 60
        opacity: control.rowOpacity
        visible: opacity > 0
        RowFrame { anchors.fill: parent }
        ButtonApply {
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            onChangesApply: control.toggleForm()
        }
        Row {
            y: 6
            anchors.right: parent.right
            anchors.rightMargin: 4
            layoutDirection: Qt.RightToLeft
            SpinEdit {
                id: styleSmooth
                objectName: "styleSmooth"
                width: 40
                inputMask: "xxx"
                minValue: 0
                maxValue: 999
                toolTipText: "Smooth"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_style_smooth_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
            SpinEdit {
                id: styleTerminalLength
                objectName: "styleTerminalLength"
                width: 60
                inputMask: "x.xx"
                decimals: 2
                incriment: 0.1
                minValue: 0
                maxValue: 5
                suffix: "mm"
                toolTipText: "Terminal length"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_style_terminal_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            x: 49
            y: 33
            spacing: 2
            ItemsListBox {
                id: styleCompensate
                objectName: "styleCompensate"
                visible: false
                model: [ { itemId: 0, icon: "images/style_null_think_cup.png" },
                         { itemId: 1, icon: "images/style_compensate_think_cup.png" } ]
                onComboClicked: control.rowEdited = true
            }
            Item { width: 25; height: 1; visible: styleCompensate.visible }
            ItemsListBox {
                id: styleDashesCup
                objectName: "styleDashesCup"
                width: 32
                model: [ { itemId: 0, icon: "images/style_quad_cup.png" },
                         { itemId: 1, icon: "images/style_round_cup.png" } ]
                onComboClicked: control.rowEdited = true
            }
            ItemsListBox {
                id: styleCupBack
                objectName: "styleCup"
                width: 20
                model: [ { itemId: 0, icon: "images/style_quad_cup_left.png" },
                         { itemId: 1, icon: "images/style_round_cup_left.png" },
                         { itemId: 2, icon: "images/style_sharp_cup_left.png" } ]
                onComboClicked: control.rowEdited = true
            }
            ItemsListBox {
                id: styleCupFront
                objectName: "styleCup"
                width: 20
                model: [ { itemId: 0, icon: "images/style_quad_cup_right.png" },
                         { itemId: 1, icon: "images/style_round_cup_right.png" },
                         { itemId: 2, icon: "images/style_sharp_cup_right.png" } ]
                onComboClicked: control.rowEdited = true
            }
            ItemsListBox {
                id: styleCurvature
                objectName: "styleCurvature"
                width: 32
                model: [ { itemId: 0, icon: "images/curv_norm_26x13_1.png" },
                         { itemId: 1, icon: "images/curv_sqr_26x13_1.png" },
                         { itemId: 2, icon: "images/curv_sqrt_26x13_1.png" } ]
                onComboClicked: control.rowEdited = true
            }
        }
    }
}
