import QtQuick 2.2
import com.orvane.DataProvider 1.0

// Dashes: the brightness threshold where lines break into dashes, with an off
// position at 255 that switches the feature off.
PageControl {
    id: control
    objectName: "dashesControl"
    rowFormHeight: 64
    featureSwitched: true

    property int threshold: 0
    property bool dashInverted: false
    property bool sliderOn: true

    function writeSlider() {
        var on = !dashesTreshold.isOff
        writeInEdit(function() {
            if (on)
                control.dataProvider.setIntValue(control.codeControl, DataProvider.DashTreshold,
                                                 Math.round(dashesTreshold.value))
            control.dataProvider.setBoolValue(control.codeControl, DataProvider.DashEnabled, on)
        })
    }

    onValuesRead: {
        featureOn = boolValue(DataProvider.DashEnabled)
        dashInverted = boolValue(DataProvider.DashInverted)
        threshold = intValue(DataProvider.DashTreshold)
        dashesTreshold.value = featureOn ? threshold : 255
        sliderOn = featureOn && groupEnabled
        dashesPicture.requestPaint()
    }
    onRowRead: {
        dashesTresholdEdit.value = intValue(DataProvider.DashTreshold)
        dashesStrokeMax.value = doubleValue(DataProvider.DashMax)
        dashesStrokeMin.value = doubleValue(DataProvider.DashMin)
        dashesSpaceMax.value = doubleValue(DataProvider.DashSpaceMax)
        dashesSpaceMin.value = doubleValue(DataProvider.DashSpaceMin)
        dashesGradientListBox.selectedIndex = boolValue(DataProvider.DashInverted) ? 1 : 0
        spaces.visible = !boolValue(DataProvider.EdgedDashesTemplate)
    }
    onRowWritten: {
        dataProvider.setIntValue(codeControl, DataProvider.DashTreshold, Math.round(dashesTresholdEdit.value))
        dataProvider.setDoubleValue(codeControl, DataProvider.DashMax, dashesStrokeMax.value)
        dataProvider.setDoubleValue(codeControl, DataProvider.DashMin, dashesStrokeMin.value)
        dataProvider.setDoubleValue(codeControl, DataProvider.DashSpaceMax, dashesSpaceMax.value)
        dataProvider.setDoubleValue(codeControl, DataProvider.DashSpaceMin, dashesSpaceMin.value)
        dataProvider.setBoolValue(codeControl, DataProvider.DashInverted, dashesGradientListBox.selectedIndex === 1)
    }
    onRulerColorChanged: dashesPicture.requestPaint()

    SliderTrack {
        id: slider
        objectName: "dashesSlider"
        y: control.sliderY
        width: control.width
        centreLine: true
        lineColor: "#434650"
        opacity: control.sliderOpacity
        visible: opacity > 0
        enabled: control.groupEnabled
        Canvas {
            id: dashesPicture
            anchors.fill: parent
            visible: control.groupEnabled
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var w = width
                var c = height / 2
                var half = dashesTreshold.width / 2
                var centre = dashesTreshold.x + half
                ctx.fillStyle = control.rulerColor
                ctx.fillRect(half, c - 2, centre - half, 4)
                var t = dashesTreshold.x * w / 255
                var d = Math.min(40, Math.max(10, (w - t) / 5))
                var x = t
                while (x + d < w - half) {
                    x += d
                    d = Math.max(d / 1.2, 10)
                    var hh = 2 * (1 - 0.4 * x / w)
                    ctx.fillRect(x - 0.7 * d, c - hh, 0.7 * d, 2 * hh)
                }
            }
        }
        OffPanel {
            objectName: "dashesOff"
            enabled: control.sliderOn
        }
        SliderButton {
            id: dashesTreshold
            objectName: "dashesTreshold"
            state: control.dashInverted ? "WB_CUP" : "BW_CUP"
            minValue: 0
            maxValue: 255
            offEnabled: true
            offValue: 255
            y: (slider.height - height) / 2
            onXChanged: dashesPicture.requestPaint()
            onOffChanged: control.sliderOn = !off && control.groupEnabled
            onEditStarted: control.startEdit()
            onEditFinished: control.writeSlider()
        }
    }

    Item {
        id: row
        objectName: "dashesRow"
        y: 3
        width: control.width
        height: 60
        opacity: control.rowOpacity
        visible: opacity > 0
        enabled: control.featureOn
        RowFrame { anchors.fill: parent }
        Row {
            y: 6
            anchors.right: parent.right
            anchors.rightMargin: 6
            layoutDirection: Qt.RightToLeft
            SpinEdit {
                id: dashesTresholdEdit
                objectName: "dashesTreshold"
                width: 32
                inputMask: "xxx"
                minValue: 0
                maxValue: 255
                toolTipText: "Threshold"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_cup_bw_7x7_1.png"; anchors.verticalCenter: parent.verticalCenter }
            SpinEdit {
                id: dashesStrokeMax
                objectName: "dashesStrokeMax"
                width: 38
                inputMask: "x.xx"
                decimals: 2
                incriment: 0.1
                minValue: 0
                maxValue: 9.99
                toolTipText: "Max Stroke"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Item { width: 9; height: 15; anchors.verticalCenter: parent.verticalCenter
                Rectangle { x: 3; width: 3; height: 15; color: "#babfc9" } }
            SpinEdit {
                id: dashesStrokeMin
                objectName: "dashesStrokeMin"
                width: 38
                inputMask: "x.xx"
                decimals: 2
                incriment: 0.1
                minValue: 0
                maxValue: 9.99
                toolTipText: "Min Stroke"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Item { width: 9; height: 15; anchors.verticalCenter: parent.verticalCenter
                Rectangle { x: 3; y: 4; width: 3; height: 7; color: "#babfc9" } }
        }
        Row {
            y: 31
            anchors.right: parent.right
            anchors.rightMargin: 10
            layoutDirection: Qt.RightToLeft
            ItemsListBox {
                id: dashesGradientListBox
                objectName: "dashesGradientListBox"
                anchors.verticalCenter: parent.verticalCenter
                model: [ { itemId: 0, icon: "images/dashes_bw.png" },
                         { itemId: 1, icon: "images/dashes_wb.png" } ]
                onComboClicked: control.rowEdited = true
            }
            Item { width: 10; height: 1 }
            Row {
                id: spaces
                layoutDirection: Qt.RightToLeft
                SpinEdit {
                    id: dashesSpaceMax
                    objectName: "dashesSpaceMax"
                    width: 38
                    inputMask: "x.xx"
                    decimals: 2
                    incriment: 0.1
                    minValue: 0
                    maxValue: 9.99
                    toolTipText: "Max Space"
                    onEditingStarted: control.startEdit()
                    onEditingFinished: control.rowEdited = true
                }
                Image { cache: false; source: "images/dash_blank_max_7x16_1.png"; anchors.verticalCenter: parent.verticalCenter }
                SpinEdit {
                    id: dashesSpaceMin
                    objectName: "dashesSpaceMin"
                    width: 38
                    inputMask: "x.xx"
                    decimals: 2
                    incriment: 0.1
                    minValue: 0
                    maxValue: 9.99
                    toolTipText: "Min Space"
                    onEditingStarted: control.startEdit()
                    onEditingFinished: control.rowEdited = true
                }
                Image { cache: false; source: "images/dash_blank_min_7x16_1.png"; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        ButtonApply {
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            onChangesApply: control.toggleForm()
        }
    }
}
