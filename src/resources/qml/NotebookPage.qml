import QtQuick 2.2
import com.orvane.DataProvider 1.0

// One page of a notebook: the controls of its group keys, in the family the
// provider's page state names.
Item {
    id: notebookPage
    property DataProvider dataProvider: null
    property var codeControl: 0
    property var keys: []
    // The controls' heights as they are now: the column lays out later.
    function controlsHeight() {
        var h = 0
        for (var i = 0; i < column.children.length; ++i) {
            var child = column.children[i]
            if (child.visible && child.height !== undefined)
                h += child.height
        }
        return h
    }
    // The controls with the column's margins.
    function contentHeight() {
        return controlsHeight() + 20
    }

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
        Repeater {
            model: notebookPage.modelFor("CONTINUITY")
            ContinuityControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
                onHeightReported: notebookPage.contentResized()
            }
        }
        Repeater {
            model: notebookPage.modelFor("THICKNESS")
            ThicknessControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
            }
        }
        Repeater {
            model: notebookPage.modelFor("DASHES")
            DashesControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
                onHeightReported: notebookPage.contentResized()
            }
        }
        Repeater {
            model: notebookPage.modelFor("STYLE")
            StyleControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
                onHeightReported: notebookPage.contentResized()
            }
        }
        Repeater {
            model: notebookPage.modelFor("BASRELIEF")
            BasreliefControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
                onHeightReported: notebookPage.contentResized()
            }
        }
        Repeater {
            model: notebookPage.modelFor("MASK")
            MaskControl {
                dataProvider: notebookPage.dataProvider
                codeControl: modelData
                width: column.width
                onHeightReported: notebookPage.contentResized()
            }
        }
        Repeater {
            model: notebookPage.modelFor("COLOR")
            ColorControl {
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
