import QtQuick 2.2
import com.orvane.DataProvider 1.0

// Continuity: the black and white brightness limits on a 0 … 255 scale. The
// group stores them inverted (255 − value) and swapped while ContinuityInverted
// is on; a black limit dragged past the white one swaps them.
PageControl {
    id: control
    objectName: "continuityControl"
    rowFormHeight: 64

    property double black: 0
    property double white: 255

    // The stored limits and flag for the shown black and white values.
    function storedFor(b, w) {
        if (b <= w)
            return { inverted: false, down: 255 - b, up: 255 - w }
        return { inverted: true, down: 255 - w, up: 255 - b }
    }
    function readLimits() {
        var up = doubleValue(DataProvider.ContinuityUpLimit)
        var down = doubleValue(DataProvider.ContinuityDownLimit)
        if (boolValue(DataProvider.ContinuityInverted)) {
            black = 255 - up
            white = 255 - down
        } else {
            black = 255 - down
            white = 255 - up
        }
    }
    function writeLimits(s) {
        dataProvider.setDoubleValue(codeControl, DataProvider.ContinuityDownLimit, s.down)
        dataProvider.setDoubleValue(codeControl, DataProvider.ContinuityUpLimit, s.up)
    }
    function writeSlider() {
        var s = storedFor(buttonBlack.value, buttonWhite.value)
        writeInEdit(function() {
            control.dataProvider.setBoolValue(control.codeControl, DataProvider.ContinuityInverted, s.inverted)
            control.writeLimits(s)
        })
    }

    onValuesRead: {
        readLimits()
        buttonBlack.value = black
        buttonWhite.value = white
    }
    onRowRead: {
        readLimits()
        editDown.value = black
        editUp.value = white
        gradientListBox.selectedIndex = boolValue(DataProvider.ContinuityInverted) ? 1 : 0
        var style = intValue(DataProvider.ContinuityBreakStyle)
        breakStyleListBox.enabled = style >= 0
        breakStyleListBox.selectedIndex = Math.max(0, style)
    }
    onRowWritten: {
        writeLimits(storedFor(editDown.value, editUp.value))
        dataProvider.setBoolValue(codeControl, DataProvider.ContinuityInverted, gradientListBox.selectedIndex === 1)
        if (breakStyleListBox.enabled)
            dataProvider.setIntValue(codeControl, DataProvider.ContinuityBreakStyle, breakStyleListBox.selectedIndex)
    }

    SliderTrack {
        id: slider
        objectName: "continuitySlider"
        y: control.sliderY
        width: control.width
        opacity: control.sliderOpacity
        visible: opacity > 0
        enabled: control.sliderEnabled
        // The bar between the two knobs' centres.
        Rectangle {
            readonly property real a: buttonBlack.x + buttonBlack.width / 2
            readonly property real b: buttonWhite.x + buttonWhite.width / 2
            x: Math.min(a, b)
            width: Math.abs(b - a)
            y: slider.height / 2 - 4
            height: 7
            color: control.rulerColor
        }
        SliderButton {
            id: buttonBlack
            objectName: "buttonBlack"
            state: "BLACK_CUP"
            minValue: 0
            maxValue: 255
            y: (slider.height - height) / 2
            onEditStarted: control.startEdit()
            onEditFinished: control.writeSlider()
        }
        SliderButton {
            id: buttonWhite
            objectName: "buttonWhite"
            state: "WHITE_CUP"
            minValue: 0
            maxValue: 255
            y: (slider.height - height) / 2
            onEditStarted: control.startEdit()
            onEditFinished: control.writeSlider()
        }
    }

    Item {
        id: row
        objectName: "continuityRow"
        y: 3
        width: control.width
        height: 60
        opacity: control.rowOpacity
        visible: opacity > 0
        RowFrame { anchors.fill: parent }
        Row {
            y: 6
            anchors.right: parent.right
            anchors.rightMargin: 17
            layoutDirection: Qt.RightToLeft
            SpinEdit {
                id: editUp
                objectName: "editUp"
                width: 40
                inputMask: "xxx"
                minValue: 0
                maxValue: 255
                toolTipText: "Upper"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_cup_white_17x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
            SpinEdit {
                id: editDown
                objectName: "editDown"
                width: 40
                inputMask: "xxx"
                minValue: 0
                maxValue: 255
                toolTipText: "Lower"
                onEditingStarted: control.startEdit()
                onEditingFinished: control.rowEdited = true
            }
            Image { cache: false; source: "images/slider_button_cup_black_17x19_1.png"; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            y: 33
            anchors.right: parent.right
            anchors.rightMargin: 26
            spacing: 4
            layoutDirection: Qt.RightToLeft
            ItemsListBox {
                id: breakStyleListBox
                objectName: "breakStyleListBox"
                opacity: enabled ? 1 : 0.5
                model: [ { itemId: 0, icon: "images/curv_hard_break.png" },
                         { itemId: 1, icon: "images/curv_loss_null.png" } ]
                onComboClicked: control.rowEdited = true
            }
            ItemsListBox {
                id: gradientListBox
                objectName: "gradientListBox"
                width: 32
                model: [ { itemId: 0, icon: "images/break_on_white.png" },
                         { itemId: 1, icon: "images/break_on_black.png" } ]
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
