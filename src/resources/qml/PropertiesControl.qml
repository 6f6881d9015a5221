import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The parameter page of one template group: an editor per parameter, the
// halftone item list or the "Edit" button, and the selection frame.
Item {
    id: page
    property DataProvider dataProvider: null
    property var codeControl: 0
    property int editorsCount: 0
    property bool hasHalftoneItems: false
    property bool hasEditorWidget: false
    property bool editable: true
    property bool ignoreEvents: false

    width: 200
    height: 280
    opacity: editable ? 1 : 0.6

    function rebuild() {
        if (!dataProvider || !codeControl) {
            editorsCount = 0
            return
        }
        var count = dataProvider.getPropertiesCount(codeControl)
        var halftone = false, editorWidget = false
        for (var i = 0; i < count; ++i) {
            var id = dataProvider.getPropertyId(codeControl, i)
            if (id === DataProvider.HalftoneItems)
                halftone = true
            else if (id === DataProvider.EditorWidget)
                editorWidget = true
        }
        hasHalftoneItems = halftone
        hasEditorWidget = !halftone && editorWidget
        editable = dataProvider.getBoolValue(codeControl, DataProvider.IsEnabled)
        halftoneList.objectId = halftone ? dataProvider.getObjectId(codeControl) : -1
        editorsCount = 0
        editorsCount = count - (halftone ? 1 : 0) - (editorWidget ? 1 : 0)
        selection.selected = dataProvider.getBoolValue(codeControl, DataProvider.SelectedPreview)
    }
    onDataProviderChanged: rebuild()
    onCodeControlChanged: rebuild()

    Connections {
        target: page.dataProvider
        function onTemplatesChanged() { page.rebuild() }
        function onValuesChanged() {
            if (!page.codeControl)
                return
            page.editable = page.dataProvider.getBoolValue(page.codeControl, DataProvider.IsEnabled)
            page.ignoreEvents = true
            selection.selected = page.dataProvider.getBoolValue(page.codeControl, DataProvider.SelectedPreview)
            page.ignoreEvents = false
        }
        function onUnselectAllPreview() {
            if (!page.ignoreEvents)
                selection.selected = false
        }
    }

    SelectionBox {
        id: selection
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        onSelectedChanged: {
            if (page.ignoreEvents || !page.dataProvider || !page.codeControl)
                return
            page.ignoreEvents = true
            page.dataProvider.setBoolValue(page.codeControl, DataProvider.SelectedPreview, selected)
            page.ignoreEvents = false
        }
    }

    Flow {
        id: editors
        x: 10
        y: 10
        width: 180
        spacing: 10
        enabled: page.editable
        Repeater {
            model: page.editorsCount
            PropertyEdit {
                dataProvider: page.dataProvider
                codeControl: page.codeControl
                propertyId: page.dataProvider ? page.dataProvider.getPropertyId(page.codeControl, index) : 0
                objectName: "propertyEdit_" + propertyId
            }
        }
    }

    Rectangle {
        id: halftoneBox
        width: 152
        height: 32
        y: 110
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 5
        color: "#404451"
        border.width: 1
        border.color: "#393d49"
        visible: page.hasHalftoneItems
        HalftoneItemsList {
            id: halftoneList
            anchors.fill: parent
            anchors.margins: 4
        }
    }

    Rectangle {
        id: editButton
        objectName: "editButton"
        width: 152
        height: 32
        y: 10
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 5
        color: "#404451"
        border.width: 1
        border.color: "#393d49"
        visible: page.hasEditorWidget
        Text {
            anchors.centerIn: parent
            text: "Edit"
            color: "#dcdfe9"
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: editButton.color = "#3a3d4b"
            onExited: editButton.color = "#404451"
            onPressed: editButton.color = "#303441"
            onReleased: editButton.color = "#383b49"
            onClicked: page.dataProvider.showCustomTemplateWidget(page.codeControl)
        }
    }
}
