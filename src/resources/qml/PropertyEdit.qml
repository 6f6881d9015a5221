import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The editor of one template parameter: a numeric field, a switch or a choice,
// after the parameter's kind.
Item {
    id: editor
    property DataProvider dataProvider: null
    property var codeControl
    property int propertyId: 0
    property string suffix: ""
    // "spin", "check" or "list": the kind of field the parameter takes.
    property string kind: "spin"

    width: 80
    height: 25

    readonly property string degree: "\u00b0"
    // id name, icon, min, max, step, decimals, suffix, tool tip
    readonly property var numeric: ({
        "Angle": ["images/prop_angle.png", -180, 180, 5, 0, degree, "Angle"],
        "Interval": ["images/prop_interval.png", "IntervalMinValue", "IntervalMaxValue", 0.1, 2, "mm", "Interval"],
        "Dispersion": ["images/prop_dispersion.png", 0, 999, 0.1, 2, "mm", "Dispersion"],
        "Middle": ["images/prop_middle.png", 0, 100, 10, 0, "%", "Middle"],
        "Shear": ["images/soda/prop_shear.png", 0, 100, 10, 0, "%", "Shear"],
        "Wave": ["images/prop_wave.png", 0, 100, 1, 0, "mm", "Wave"],
        "Fading": ["images/prop_fading.png", -100, 100, 1, 0, "mm", "Fading"],
        "Period": ["images/prop_period.png", -100, 100, 0.5, 1, "", "Period"],
        "Phase": ["images/prop_phase.png", -180, 180, 15, 0, degree, "Phase"],
        "CenterX": ["images/prop_center_x.png", -1000, 1000, 10, 0, "mm", "Center X"],
        "CenterY": ["images/prop_center_y.png", -1000, 1000, 10, 0, "mm", "Center Y"],
        "Radius": ["images/prop_radius.png", 0, 1000, 10, 0, "mm", "Radius"],
        "PeanoDepth": ["images/soda/prop_peano_depth.png", 3, 10, 1, 0, "", "Depth"],
        "Detailing": ["images/soda/prop_detailing.png", 0, 100, 1, 0, "%", "Detailing"],
        "ClearingLevel": ["images/soda/prop_clearing_level.png", 0, 100, 1, 0, "mm", "Minimal size"],
        "Smoothness": ["images/soda/prop_smoothness.png", 0, 100, 1, 0, "", "Smoothness"],
        "Averaging": ["images/soda/prop_smoothness.png", 0, 100, 1, 0, "", "Smoothness"],
        "CellSize": ["images/prop_interval.png", 0.01, 10, 0.1, 2, "mm", "Cell Size"],
        "Rotation": ["images/prop_angle.png", -180, 180, 5, 0, degree, "Angle"],
        "Contrast": ["images/soda/prop_contrast.png", -100, 100, 1, 0, "%", "Contrast"],
        "Curviness": ["images/soda/prop_curviness.png", -10, 10, 0.1, 0, "mm", "Curviness"],
        "Variety": ["images/soda/prop_variety.png", 0, 100, 10, 0, "%", "Variety"],
        "Complexity": ["images/soda/prop_complexity.png", 1, 100, 1, 0, "", "Complexity"]
    })
    readonly property var switches: ({
        "Auto": ["Auto", "Auto radius"],
        "AutoRnd": ["Random", "Random radius"],
        "ExpandLines": ["Expand", "Expand Lines"]
    })
    readonly property var choices: ({
        "ParityPos": ["images/prop_item_pos.png", ["both", "odd", "even"], []],
        "TypeRotation": ["images/prop_rotate.png", [],
                         ["images/halftone/off.png", "images/halftone/step.png", "images/halftone/color.png"]],
        "TypeMorphing": ["images/prop_morph.png", ["sharp", "smooth"], []],
        "ConvolutionType": ["images/prop_conv.png", ["hand", "blend", "norm", "quad", "hex", "circle", "mask", "dots"], []],
        "OutlinesType": ["images/prop_conv.png", ["hand", "morph", "edges", "scribble"], []],
        "TraceDensityType": ["images/prop_steps.png", ["high", "normal", "medium", "low"], []]
    })

    function nameOf(id) {
        for (var key in numeric)
            if (DataProvider[key] === id) return key
        for (key in switches)
            if (DataProvider[key] === id) return key
        for (key in choices)
            if (DataProvider[key] === id) return key
        return ""
    }
    function bound(b) {
        return typeof b === "string" ? dataProvider.getDoubleValue(codeControl, DataProvider[b]) : b
    }
    function updateSpinEdit(icon, min, max, value, step, decimals, suffix, toolTip) {
        kind = "spin"
        picture.source = icon
        spinEdit.minValue = min
        spinEdit.maxValue = max
        spinEdit.incriment = step
        spinEdit.decimals = decimals
        spinEdit.suffix = suffix
        editor.suffix = suffix
        spinEdit.toolTipText = toolTip
        spinEdit.value = value
    }
    function configure() {
        if (!dataProvider || propertyId === 0)
            return
        var name = nameOf(propertyId)
        if (numeric[name] !== undefined) {
            var r = numeric[name]
            updateSpinEdit(r[0], bound(r[1]), bound(r[2]), dataProvider.getDoubleValue(codeControl, propertyId),
                           r[3], r[4], r[5], r[6])
        } else if (switches[name] !== undefined) {
            kind = "check"
            checkBox.text = switches[name][0]
            checkBox.toolTipText = switches[name][1]
            checkBox.checked = dataProvider.getBoolValue(codeControl, propertyId)
        } else if (choices[name] !== undefined) {
            kind = "list"
            picture.source = choices[name][0]
            var texts = choices[name][1], icons = choices[name][2]
            listModel.clear()
            var n = Math.max(texts.length, icons.length)
            for (var i = 0; i < n; ++i)
                listModel.append({ itemId: i, itemText: i < texts.length ? texts[i] : "",
                                   icon: i < icons.length ? icons[i] : "" })
            listBox.selectedIndex = -1
            listBox.selectedIndex = dataProvider.getIntValue(codeControl, propertyId)
        } else {
            kind = "spin"
        }
    }
    onPropertyIdChanged: configure()
    onDataProviderChanged: configure()

    function commit() {
        dataProvider.notifyValuesChanged()
        dataProvider.editFinished()
    }

    ListModel { id: listModel }

    Row {
        anchors.right: parent.right
        anchors.left: parent.left
        anchors.leftMargin: 28
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.RightToLeft
        spacing: 2
        SpinEdit {
            id: spinEdit
            width: 60
            visible: editor.kind === "spin"
            onEditingFinished: {
                editor.dataProvider.setDoubleValue(editor.codeControl, editor.propertyId, value)
                editor.commit()
            }
        }
        CheckBox {
            id: checkBox
            width: 76
            visible: editor.kind === "check"
            onEditingFinished: {
                editor.dataProvider.setBoolValue(editor.codeControl, editor.propertyId, checked)
                editor.commit()
            }
        }
        ItemsListBox {
            id: listBox
            width: 60
            visible: editor.kind === "list"
            model: listModel
            onComboClicked: {
                editor.dataProvider.setIntValue(editor.codeControl, editor.propertyId, selectedIndex)
                editor.commit()
            }
        }
        Image {
            cache: false
            id: picture
            width: editor.kind === "check" ? 4 : 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            fillMode: Image.PreserveAspectFit
        }
    }
}
