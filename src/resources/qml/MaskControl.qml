import QtQuick 2.2
import com.orvane.DataProvider 1.0

// Mask: the tolerance (pixels) and the opacity (percent, shown as
// 100 − MaskOpacity). Opacity means nothing without a tolerance: it is then
// disabled and set to 100.
PageControl {
    id: control
    objectName: "maskControl"
    rowFormHeight: 32

    function writeValues(opacity, tolerance) {
        dataProvider.setIntValue(codeControl, DataProvider.MaskOpacity, 100 - Math.round(opacity))
        dataProvider.setIntValue(codeControl, DataProvider.MaskTolerance, Math.round(tolerance))
    }
    function writeSlider() {
        writeInEdit(function() { control.writeValues(opacityButton.value, toleranceButton.value) })
    }

    onValuesRead: {
        toleranceButton.value = intValue(DataProvider.MaskTolerance)
        opacityButton.value = toleranceButton.value > 0 ? 100 - intValue(DataProvider.MaskOpacity) : 100
    }
    onRowRead: {
        toleranceEdit.value = intValue(DataProvider.MaskTolerance)
        opacityEdit.value = toleranceEdit.value > 0 ? 100 - intValue(DataProvider.MaskOpacity) : 100
    }
    onRowWritten: writeValues(opacityEdit.value, toleranceEdit.value)

    SliderTrack {
        id: slider
        objectName: "maskSlider"
        y: control.sliderY
        width: control.width
        middleBar: true
        lineColor: "#434650"
        opacity: control.sliderOpacity
        visible: opacity > 0
        enabled: control.sliderEnabled
        Item {
            objectName: "toleranceItem"
            width: slider.width / 2 - 3
            height: slider.height
            Image {
                cache: false
                source: "images/slider_tolerance_scale_78x12_1.png"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                anchors.topMargin: 6
                anchors.bottomMargin: 6
            }
            SliderButton {
                id: toleranceButton
                objectName: "toleranceButton"
                state: "WHITE_CUP"
                minValue: 0
                maxValue: 25
                y: (slider.height - height) / 2
                onValueChanged: if (value <= 0) opacityButton.value = 100
                onEditStarted: control.startEdit()
                onEditFinished: control.writeSlider()
            }
        }
        Item {
            objectName: "opacityItem"
            x: slider.width / 2 + 3
            width: slider.width / 2 - 3
            height: slider.height
            enabled: toleranceButton.value > 0
            opacity: enabled ? 1 : 0.5
            Image {
                cache: false
                source: "images/slider_opacity_scale_78x8_1.png"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                anchors.topMargin: 8
                anchors.bottomMargin: 8
            }
            SliderButton {
                id: opacityButton
                objectName: "opacityButton"
                state: "WHITE_CUP"
                minValue: 0
                maxValue: 100
                offEnabled: true
                offValue: 0
                y: (slider.height - height) / 2
                onEditStarted: control.startEdit()
                onEditFinished: control.writeSlider()
            }
        }
    }

    Item {
        id: row
        objectName: "maskRow"
        y: 3
        width: control.width
        height: 24
        opacity: control.rowOpacity
        visible: opacity > 0
        ButtonApply {
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            onChangesApply: control.toggleForm()
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 4
            SpinEdit {
                id: opacityEdit
                objectName: "opacityItem"
                width: 50
                inputMask: "xxx"
                suffix: "%"
                minValue: 0
                maxValue: 100
                toolTipText: "Opacity"
                enabled: toleranceEdit.value > 0
                opacity: enabled ? 1 : 0.5
                onEnabledChanged: if (!enabled) value = 100
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_mask_opacity_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
            SpinEdit {
                id: toleranceEdit
                objectName: "toleranceItem"
                width: 50
                inputMask: "xx"
                suffix: "px"
                minValue: 0
                maxValue: 100
                toolTipText: "Tolerance"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_mask_tolerance_8x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
