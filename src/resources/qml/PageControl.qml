import QtQuick 2.2
import com.orvane.DataProvider 1.0

// What every control of a notebook page shares: the compact slider form and
// the expanded row form, the selection frame, the expand button and the edit
// bracket around writes. A family adds its slider and row as children (they
// sit above the selection frame, so their knobs and fields get the presses).
Item {
    id: control
    property DataProvider dataProvider: null
    property var codeControl: 0
    property bool selected: false
    property bool ignoreEvents: false
    property string form: "SLIDER"
    property int rowFormHeight: 32
    property bool expandable: true
    // The group may be edited (its IsEnabled), and the family's own switch.
    property bool groupEnabled: true
    property bool featureOn: true
    property bool featureSwitched: false
    readonly property bool sliderEnabled: groupEnabled && (!featureSwitched || featureOn)
    property color rulerColor: "black"
    property bool rowEdited: false
    // editStarted went to the provider and its editFinished is still owed.
    property bool editOpen: false
    property bool reading: false
    property real sliderOpacity: form === "SLIDER" ? 1 : 0
    property real rowOpacity: form === "ROW" ? 1 : 0
    readonly property int sliderY: (32 - 24) / 2

    // The control switched between its forms and took the other height.
    signal heightReported()
    // Families: read what the slider and the row show; write the row.
    signal valuesRead()
    signal rowRead()
    signal rowWritten()

    width: 200
    height: form === "ROW" ? rowFormHeight : 32
    opacity: (featureSwitched ? (groupEnabled || featureOn) : groupEnabled) ? 1 : 0.6
    Behavior on sliderOpacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    Behavior on rowOpacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    function viewModeForm() {
        return dataProvider && dataProvider.getControlViewMode() === 2 ? "ROW" : "SLIDER"
    }
    function intValue(id) { return dataProvider ? dataProvider.getIntValue(codeControl, id) : 0 }
    function doubleValue(id) { return dataProvider ? dataProvider.getDoubleValue(codeControl, id) : 0 }
    function boolValue(id) { return dataProvider ? dataProvider.getBoolValue(codeControl, id) : false }

    function startEdit() {
        if (editOpen || !dataProvider)
            return
        editOpen = true
        dataProvider.editStarted()
    }
    function finishEdit() {
        if (!editOpen || !dataProvider)
            return
        editOpen = false
        dataProvider.notifyValuesChanged()
        dataProvider.editFinished()
    }
    // Writes through `write` inside one edit: one history step.
    function writeInEdit(write) {
        if (!dataProvider)
            return
        startEdit()
        write()
        // A write that regroups the templates (another colour mode) builds
        // the page anew: this control is gone by now, its functions with it,
        // and going it ended the edit.
        if (editOpen)
            finishEdit()
    }
    function readAll() {
        if (!dataProvider)
            return
        reading = true
        groupEnabled = boolValue(DataProvider.IsEnabled)
        var c = dataProvider.getVariantValue(codeControl, DataProvider.Color)
        rulerColor = c === undefined || c === null ? "black" : c
        selectionFrame.selected = boolValue(DataProvider.SelectedPreview)
        valuesRead()
        if (form === "ROW")
            rowRead()
        reading = false
    }
    function setForm(target, fromViewMode) {
        if (target === form)
            return
        if (!fromViewMode && !sliderEnabled)
            return
        if (target === "ROW") {
            form = "ROW"
            rowEdited = false
            reading = true
            rowRead()
            reading = false
            heightReported()
        } else {
            // A field refusing the text typed into it keeps the row open and
            // says so, rather than the row closing on its old value.
            var refusing = fromViewMode ? null : refusingField(control)
            if (refusing) {
                refusing.refuse()
                return
            }
            // A field still being typed in closes first and counts as an edit.
            control.forceActiveFocus()
            form = "SLIDER"
            heightReported()
            if (rowEdited) {
                rowEdited = false
                writeInEdit(function() { control.rowWritten() })
            } else {
                // An edit begun in a field but changing nothing still ends.
                finishEdit()
            }
        }
    }
    // The first field below `item` that refuses the text typed into it.
    function refusingField(item) {
        if (!item)
            return null
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (typeof child.refusesText === "function" && child.refusesText())
                return child
            var found = refusingField(child)
            if (found)
                return found
        }
        return null
    }
    function toggleForm() {
        setForm(form === "SLIDER" ? "ROW" : "SLIDER", false)
    }

    function reportHeight() { heightReported() }
    Component.onCompleted: {
        form = viewModeForm()
        readAll()
        // Built straight into a taller row form: its page and section must
        // make room for it as when the user expands it, or the row's lower
        // line is cut off under the next section. Reported once the page
        // has all its controls.
        if (form === "ROW" && rowFormHeight !== 32)
            Qt.callLater(control.reportHeight)
    }
    onCodeControlChanged: readAll()
    Component.onDestruction: {
        // A page rebuilt mid-edit must still restart rendering.
        if (editOpen && dataProvider) {
            editOpen = false
            dataProvider.editFinished()
        }
    }

    Connections {
        target: control.dataProvider
        // Every family, continuity included, takes the form the view mode gives.
        function onViewModeChanged() { control.setForm(control.viewModeForm(), true) }
        function onValuesChanged() { control.readAll() }
        function onUnselectAllPreview() {
            if (!control.ignoreEvents)
                selectionFrame.selected = false
        }
    }

    SelectionBox {
        id: selectionFrame
        objectName: "selectionFrame"
        width: control.width
        height: control.height
        onSelectedChanged: {
            control.selected = selected
            if (control.reading || control.ignoreEvents || !control.dataProvider)
                return
            control.ignoreEvents = true
            control.dataProvider.setBoolValue(control.codeControl, DataProvider.SelectedPreview, selected)
            control.ignoreEvents = false
        }
        onChangeEditMode: if (control.expandable) control.toggleForm()
    }
    ExpandButton {
        objectName: "expandButton"
        x: control.width - width
        y: -3.5
        z: 2
        visible: control.expandable && control.form === "SLIDER" && control.sliderEnabled
        onExpand: control.toggleForm()
    }
}
