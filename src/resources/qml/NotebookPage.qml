import QtQuick 2.2
import com.orvane.DataProvider 1.0

// One page of a notebook: the controls of its group keys, in the family the
// provider's page state names.
Item {
    id: notebookPage
    property DataProvider dataProvider: null
    property var codeControl: 0
    property var keys: []
    property real contentHeight: column.height + 20

    // A control that switches between its compact and expanded form.
    signal contentResized()

    state: dataProvider ? dataProvider.pageState : ""

    function modelFor(family) {
        return notebookPage.state === family ? notebookPage.keys : []
    }

    Column {
        id: column
        x: 10
        y: 10
        width: notebookPage.width - 20
        Repeater {
            id: propertiesRepeater
            model: notebookPage.modelFor("PROPERTIES")
            PropertiesControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
            }
        }
    }
    states: [
        State { name: "CONTINUITY" }, State { name: "THICKNESS" }, State { name: "DASHES" },
        State { name: "STYLE" }, State { name: "BASRELIEF" }, State { name: "MASK" },
        State { name: "PROPERTIES" }, State { name: "COLOR" }
    ]
}
